/*
 * Builds the process-wide spdlog logger with one line format for whichever outputs are chosen.
 * Both public functions only assemble sinks and hand them to install, which replaces the default
 * logger, so plain spdlog calls elsewhere end up there.
 */
#include "app/logging.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <string_view>

namespace kovanta {

namespace {

// spdlog names its levels in lower case ("warning"); the log format wants INFO, WARNING, ERROR.
class UpperLevelFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        const std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog clones a formatter when it gives one to several sinks, so a custom flag must be able
    // to copy itself; this one has no state to carry over.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace: return "TRACE";
            case spdlog::level::debug: return "DEBUG";
            case spdlog::level::info: return "INFO";
            case spdlog::level::warn: return "WARNING";
            case spdlog::level::err: return "ERROR";
            case spdlog::level::critical: return "CRITICAL";
            default: return "NOTSET";
        }
    }
};

std::unique_ptr<spdlog::formatter> line_format() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag is added before the pattern is set, because the pattern is compiled with the flags
    // known by then. A line reads like "2026-12-16 09:00:00,123 [INFO] kovanta: text".
    formatter->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e [%*] %n: %v");
    return formatter;
}

void install(std::vector<spdlog::sink_ptr> sinks) {
    auto logger = std::make_shared<spdlog::logger>("kovanta", sinks.begin(), sinks.end());
    logger->set_formatter(line_format());
    logger->set_level(spdlog::level::info);
    // Flushing from info upwards writes each accepted line out at once, so the last lines before a
    // crash are not left in a buffer.
    logger->flush_on(spdlog::level::info);
    // Must come before the new default is set, since drop_all also discards the current default
    // logger.
    spdlog::drop_all();
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::info);
    spdlog::flush_on(spdlog::level::info);
}

}  // namespace

void configure_logging(const std::filesystem::path& log_file, bool to_stdout) {
    std::vector<spdlog::sink_ptr> sinks;
    // The false argument opens the file for appending, so a restart keeps the earlier log.
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(log_file.string(), false));
    if (to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    install(std::move(sinks));
}

void configure_stderr_logging() { install({std::make_shared<spdlog::sinks::stderr_sink_mt>()}); }

}  // namespace kovanta
