#pragma once
// Logging of the batch run: one line per event, "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] name: message",
// to the console and to "pipeline.log". Every logger made later through leadgen::get_logger, and
// every one made before, writes to the same outputs. Call from the main thread before the run.
#include <spdlog/common.h>
#include <filesystem>
#include <string_view>

namespace kovanta::batch {

inline constexpr const char* kLogFileName = "pipeline.log";
inline constexpr std::size_t kKeptLogFiles = 30;

// DEBUG, INFO, WARNING (or WARN), ERROR, CRITICAL in any letter case; anything else is INFO.
spdlog::level::level_enum parse_log_level(std::string_view name);

// Console only, level INFO: for the moments before the configuration names the log folder.
void setup_console_logging();

// Creates `log_dir`, replaces every earlier output with the console (UTF-8) and "pipeline.log" in
// `log_dir` (a new file at local midnight, 30 old files kept), sets `level` everywhere, and keeps
// the HTTP layer ("http" logger) quiet below warning. Throws when the log file cannot be opened;
// the console output is then already in place.
void setup_logging(const std::filesystem::path& log_dir, std::string_view level);

}  // namespace kovanta::batch
