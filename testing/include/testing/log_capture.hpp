#pragma once
// Test support: records what one spdlog logger writes while the capture lives. The logger is
// turned to its most detailed level meanwhile; its own sinks keep writing, and its level and
// sinks are as before once the capture ends. Lines may come from any thread.
#include <spdlog/common.h>

#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace kovanta::testing {

struct LoggedLine {
    spdlog::level::level_enum level;
    std::string message;
};

class LogCapture {
  public:
    // E.g. LogCapture(leadgen::get_logger("http")) for a component of the library.
    explicit LogCapture(std::shared_ptr<spdlog::logger> logger);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const;
    std::vector<std::string> messages() const;

  private:
    class Sink;

    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<Sink> sink_;
    spdlog::level::level_enum previous_level_;
};

}  // namespace kovanta::testing
