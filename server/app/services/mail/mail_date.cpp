#include "app/services/mail/mail_date.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/local_time.hpp"

namespace kovanta::mail {

namespace {

// The local clock reading of `when` minus `when` itself: the zone's offset at that moment,
// daylight saving included, without asking the system for a zone name.
long long offset_minutes(const std::tm& local, std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const sys_days day{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} /
                       std::chrono::day{unsigned(local.tm_mday)}};
    const auto as_utc = day + hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
    return duration_cast<minutes>(as_utc - floor<seconds>(when)).count();
}

}  // namespace

std::string rfc5322_date(std::chrono::system_clock::time_point when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm local = platform::local_tm(when);
    const long long offset = offset_minutes(local, when);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02lld%02lld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::llabs(offset) / 60, std::llabs(offset) % 60);
    return text;
}

}  // namespace kovanta::mail
