#pragma once
// The log line every Kovanta program writes: "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] name: message",
// with the level in upper case (INFO, WARNING, ERROR).
#include <spdlog/formatter.h>

#include <memory>

namespace leadgen {

std::unique_ptr<spdlog::formatter> line_format();

}  // namespace leadgen
