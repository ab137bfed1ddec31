/*
 * Appends log lines to one file and moves it to a dated name once a line arrives from a later day.
 * The time stamped on each line drives this, not a timer, so a day without lines gets no file.
 * next_midnight_ marks the end of the day whose lines the file holds; the constructor derives it
 * from the existing file, and each rollover sets it anew. Old dated files are pruned after each
 * rollover.
 */
#include "midnight_file_sink.hpp"

#include "platform/local_time.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace kovanta::batch {
namespace {

// Checks the shape only: "2026-01-05" passes, and so would "2026-13-99".
bool is_dated_suffix(const std::string& suffix) {
    if (suffix.size() != 10) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? suffix[i] != '-' : (suffix[i] < '0' || suffix[i] > '9')) return false;
    }
    return true;
}

}  // namespace

std::chrono::system_clock::time_point next_local_midnight(
    std::chrono::system_clock::time_point when) {
    std::tm local = platform::local_tm(when);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // May give day 32, which relies on from_local_tm carrying over as mktime does, so that 31
    // January leads to 1 February. Adding 24 hours would miss midnight when the clocks change.
    local.tm_mday += 1;
    local.tm_isdst = -1;  // let the system decide across a daylight-saving change
    return platform::from_local_tm(local);
}

MidnightFileSink::MidnightFileSink(std::filesystem::path file, std::size_t keep)
    : file_(std::move(file)), keep_(keep) {
    std::error_code ec;
    // Read before open creates or touches the file. If it was last written on 5 January at 18:00,
    // the midnight is that of 6 January, and a first line the next morning rolls it over.
    const auto written = std::filesystem::last_write_time(file_, ec);
    const auto last_line = ec ? std::chrono::system_clock::now()
                              : std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                    std::chrono::file_clock::to_sys(written));
    next_midnight_ = next_local_midnight(last_line);
    // False means append, so a restart on the same day keeps the earlier lines.
    helper_.open(file_.string(), false);
}

void MidnightFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    // A line stamped exactly midnight already belongs to the new day.
    if (msg.time >= next_midnight_) {
        roll_over();
        // Taken from the line's own time, so after several silent days one rollover is enough.
        next_midnight_ = next_local_midnight(msg.time);
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    helper_.write(formatted);
}

void MidnightFileSink::flush_() { helper_.flush(); }

void MidnightFileSink::roll_over() {
    // The file holds the lines of the day that ends at next_midnight_.
    const auto day = platform::format_local(next_midnight_ - std::chrono::hours(12), "%Y-%m-%d");
    // Closed first, because Windows may refuse to rename an open file.
    helper_.close();
    std::error_code ec;
    std::filesystem::rename(file_, file_.string() + "." + day, ec);
    // A failed rename (the file is open elsewhere) keeps appending to the same file.
    helper_.open(file_.string(), false);
    remove_old_files();
}

void MidnightFileSink::remove_old_files() {
    const std::string prefix = file_.filename().string() + ".";
    std::vector<std::filesystem::path> dated;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // used.
    const auto folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && is_dated_suffix(name.substr(prefix.size()))) {
            dated.push_back(entry.path());
        }
    }
    if (dated.size() <= keep_) return;
    // The paths differ only in their dates, and year-month-day text sorts oldest first.
    std::sort(dated.begin(), dated.end());
    // With 32 dated files and keep_ at 30, indexes 0 and 1 are removed. The file being written has
    // no date suffix and is not counted.
    for (std::size_t i = 0; i + keep_ < dated.size(); ++i) std::filesystem::remove(dated[i], ec);
}

}  // namespace kovanta::batch
