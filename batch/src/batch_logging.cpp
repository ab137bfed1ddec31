/*
 * Sends the output of the registered spdlog loggers to one shared list of sinks, in two stages.
 * The first gives them stderr alone; the second, once the folder and level are known, installs
 * stderr again and then adds the file. Both go through install, which changes the loggers' sink
 * lists in place without a lock, so no other thread may be logging meanwhile.
 */
#include "batch_logging.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "leadgen/log/line_format.hpp"
#include "leadgen/log/logger.hpp"
#include "midnight_file_sink.hpp"
#include "platform/environment.hpp"

namespace kovanta::batch {
namespace {

constexpr const char* kHttpLogger = "http";

using leadgen::line_format;

// Japanese lines would otherwise come out in a Windows console's legacy code page.
void prepare_console() { platform::use_utf8_console(); }

// Points the default logger and every logger already made at `sinks`, all at `level`.
void install(const std::vector<spdlog::sink_ptr>& sinks, spdlog::level::level_enum level) {
    for (const auto& sink : sinks) sink->set_formatter(line_format());
    auto base = std::make_shared<spdlog::logger>("batch", sinks.begin(), sinks.end());
    base->set_level(level);
    // Registers `base` before the loop below, so that it gets the flush level too.
    spdlog::set_default_logger(base);
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) {
        logger->sinks() = sinks;
        logger->set_level(level);
        // Debug lines may stay buffered until a line of info or above is written.
        logger->flush_on(spdlog::level::info);
    });
    // Must follow the loop, which sets `level` on this logger as well. The higher level is the
    // stricter one: debug becomes warn here, while err stays err.
    leadgen::get_logger(kHttpLogger)->set_level(std::max(level, spdlog::level::warn));
}

}  // namespace

spdlog::level::level_enum parse_log_level(std::string_view name) {
    std::string upper(name);
    // toupper is undefined for negative values, which bytes outside ASCII have where char is
    // signed, hence the unsigned char.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == "DEBUG") return spdlog::level::debug;
    if (upper == "WARNING" || upper == "WARN") return spdlog::level::warn;
    if (upper == "ERROR") return spdlog::level::err;
    if (upper == "CRITICAL" || upper == "FATAL") return spdlog::level::critical;
    return spdlog::level::info;
}

void setup_console_logging() {
    prepare_console();
    install({std::make_shared<spdlog::sinks::stderr_sink_mt>()}, spdlog::level::info);
}

void setup_logging(const std::filesystem::path& log_dir, std::string_view level) {
    const auto parsed = parse_log_level(level);
    prepare_console();
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_sink_mt>()};
    // Installed before the folder and file are opened, so that a throw below leaves a working
    // console at the configured level.
    install(sinks, parsed);
    std::filesystem::create_directories(log_dir);
    sinks.push_back(std::make_shared<MidnightFileSink>(log_dir / kLogFileName, kKeptLogFiles));
    install(sinks, parsed);
}

}  // namespace kovanta::batch
