#pragma once
// Process-wide logging: "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] name: message", level INFO and up.
// Every logger made later (spdlog::get or leadgen's loggers) shares these sinks.
#include <filesystem>

namespace kovanta {

// Appends to `log_file` (UTF-8) and, when `to_stdout`, also writes to standard output.
// Sets the default logger to one named "kovanta".
void configure_logging(const std::filesystem::path& log_file, bool to_stdout);

// For runs without the entry (tests, tools): the same format on standard error.
void configure_stderr_logging();

}  // namespace kovanta
