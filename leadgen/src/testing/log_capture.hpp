/*
 * Attaches an extra sink to the logger on construction and detaches it on destruction, leaving the
 * logger's other sinks in place. Log calls append to the sink under a lock, and the readers take
 * copies under the same lock, so a test may inspect the lines while other threads still write.
 */
#pragma once
// Test helper: records what one named logger writes while the capture lives.
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "leadgen/log/logger.hpp"

namespace leadgen::testing {

struct LoggedLine {
    spdlog::level::level_enum level;
    std::string message;
};

class LogCapture {
  public:
    explicit LogCapture(const std::string& logger_name)
        : logger_(get_logger(logger_name)), sink_(std::make_shared<Sink>()) {
        previous_level_ = logger_->level();
        // The logger drops messages below its level before any sink sees them, so it is opened to
        // trace for the capture's life.
        logger_->set_level(spdlog::level::trace);
        // spdlog does not lock the sink list, so a capture must begin and end while no other
        // thread uses this logger.
        logger_->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        logger_->set_level(previous_level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const {
        std::lock_guard lock(sink_->lines_mutex);
        return sink_->lines;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& line : lines()) out.push_back(line.message);
        return out;
    }

  private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        // Separate from the mutex base_sink holds around sink_it_, because lines() reads from
        // outside the sink.
        std::mutex lines_mutex;
        std::vector<LoggedLine> lines;

      protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(lines_mutex);
            // The payload is a view that is valid only during this call, so its text is copied. It
            // is the bare message, without the pattern's time or level.
            lines.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
        }
        void flush_() override {}
    };

    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<Sink> sink_;
    spdlog::level::level_enum previous_level_;
};

}  // namespace leadgen::testing
