#pragma once
// Named loggers of the library's components.
#include <spdlog/logger.h>

#include <memory>
#include <string>

namespace leadgen {

// The logger called `name`. Made on first use with the sinks and level of spdlog's default logger
// at that moment, so a program that installs its console and file sinks as the default before the
// first log line gets every component's lines there. Safe to call from any thread.
std::shared_ptr<spdlog::logger> get_logger(const std::string& name);

}  // namespace leadgen
