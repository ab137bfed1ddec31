#pragma once
// Local time: the one place that asks the operating system for the local time zone. Everything
// that shows, names or decides by a local date or clock time converts through here.
#include <chrono>
#include <ctime>
#include <string>

namespace platform {

// The broken-down local time of `when` (thread-safe; localtime_r / localtime_s underneath).
std::tm local_tm(std::chrono::system_clock::time_point when);

// `when` in local time formatted with a strftime pattern; empty when the result would not fit in
// 64 bytes.
std::string format_local(std::chrono::system_clock::time_point when, const char* pattern);

// The calendar date of `when` in local time.
std::chrono::year_month_day local_date(std::chrono::system_clock::time_point when);

// The moment a broken-down local time stands for (mktime). Set tm_isdst to -1 to let the
// system decide across a daylight-saving change; fields out of range are normalised.
std::chrono::system_clock::time_point from_local_tm(std::tm local);

}  // namespace platform
