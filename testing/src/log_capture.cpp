/*
 * Hooks an extra sink into an existing logger and takes it out again on destruction. Logging
 * threads add lines through sink_it_() while the test takes copies through lines() and messages(),
 * with lines_mutex_ between the two sides.
 */
#include "testing/log_capture.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>

namespace kovanta::testing {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<LoggedLine> lines() const {
        std::lock_guard lock(lines_mutex_);
        return lines_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(lines_mutex_);
        // The payload is only a view of the logger's text, valid during this call, so the line
        // keeps its own copy.
        lines_.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

  private:
    mutable std::mutex lines_mutex_;  // guards lines_
    std::vector<LoggedLine> lines_;
};

LogCapture::LogCapture(std::shared_ptr<spdlog::logger> logger)
    : logger_(std::move(logger)), sink_(std::make_shared<Sink>()) {
    previous_level_ = logger_->level();
    // A logger drops lines below its level before its sinks see them, so the level must be lowered
    // to trace.
    logger_->set_level(spdlog::level::trace);
    logger_->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = logger_->sinks();
    // Matches this capture's own sink by pointer, so other sinks stay, including those added
    // meanwhile.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    logger_->set_level(previous_level_);
}

std::vector<LoggedLine> LogCapture::lines() const { return sink_->lines(); }

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    // Loops over a copy, so logging threads are not held up.
    for (const auto& line : lines()) out.push_back(line.message);
    return out;
}

}  // namespace kovanta::testing
