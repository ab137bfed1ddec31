#pragma once
// A log file that always has the same name and starts afresh at local midnight: the day's lines
// move to "<file>.YYYY-MM-DD" (the day they were written) and only the newest `keep` of those are
// kept. A file left by an earlier day is moved aside by the first line written after midnight,
// so a program that runs once a day still gets one file per day. UTF-8 as given; thread-safe.
#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>

namespace kovanta::batch {

class MidnightFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    // Opens (appends to) `file`, creating its folder. Throws spdlog::spdlog_ex when it cannot.
    MidnightFileSink(std::filesystem::path file, std::size_t keep);

  protected:
    // Rolls over by the time of the line itself, so tests can write "tomorrow".
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

  private:
    void roll_over();
    void remove_old_files();

    const std::filesystem::path file_;
    const std::size_t keep_;
    spdlog::details::file_helper helper_;
    std::chrono::system_clock::time_point next_midnight_;  // lines from here on go to a new file
};

// The local midnight that ends the day of `when`.
std::chrono::system_clock::time_point next_local_midnight(
    std::chrono::system_clock::time_point when);

}  // namespace kovanta::batch
