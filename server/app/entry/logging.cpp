/*
 * Builds one logger from the chosen sinks and makes it spdlog's default for the whole process.
 * Both public functions only pick sinks; install() does the rest.
 */
#include "app/entry/logging.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "leadgen/log/line_format.hpp"

namespace kovanta {

namespace {

using leadgen::line_format;

void install(std::vector<spdlog::sink_ptr> sinks) {
    auto logger = std::make_shared<spdlog::logger>("kovanta", sinks.begin(), sinks.end());
    logger->set_formatter(line_format());
    logger->set_level(spdlog::level::info);
    // Flushing from info upwards gets each written line out at once, so little is lost if the
    // process ends abruptly.
    logger->flush_on(spdlog::level::info);
    // Clears loggers registered earlier, which would otherwise keep their old sinks.
    spdlog::drop_all();
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::info);
    spdlog::flush_on(spdlog::level::info);
}

}  // namespace

void configure_logging(const std::filesystem::path& log_file, bool to_stdout) {
    std::vector<spdlog::sink_ptr> sinks;
    // False means no truncation: earlier log content survives a restart.
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(log_file.string(), false));
    if (to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    install(std::move(sinks));
}

void configure_stderr_logging() { install({std::make_shared<spdlog::sinks::stderr_sink_mt>()}); }

}  // namespace kovanta
