// The parts of local-time handling that standard C++ does the same on every system.
#include "platform/local_time.hpp"

namespace platform {

std::string format_local(std::chrono::system_clock::time_point when, const char* pattern) {
    const std::tm local = local_tm(when);
    char text[64];
    // strftime returns 0 when the text and its terminator do not fit in the 64 bytes, so an
    // over-long result comes back empty, not cut.
    const std::size_t size = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, size);
}

std::chrono::year_month_day local_date(std::chrono::system_clock::time_point when) {
    const std::tm local = local_tm(when);
    // tm counts years from 1900 and months from 0: April 2026 arrives as 126 and 3.
    return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

std::chrono::system_clock::time_point from_local_tm(std::tm local) {
    // mktime normalises out-of-range fields, so April 31 becomes May 1.
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace platform
