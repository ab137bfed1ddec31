/*
 * Works out the next run of a schedule and puts moments and schedules into text. next_run takes
 * the calendar day of the given moment, sets the scheduled time on it, moves forward until the
 * result lies later, and formats it with local_stamp. The current time comes in as an argument, so
 * the calculation does not read the clock itself.
 */
#include "app/jobs/schedule_timing.hpp"

#include <cstdio>

#include "app/jobs/job_requests.hpp"
#include "platform/local_time.hpp"

namespace kovanta {

namespace {

using namespace std::chrono;

// Both characters must exist and be digits, so callers run valid_time first; "07:30" at 3 gives
// 30.
int two_digits(const std::string& text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

LocalMoment local_now() {
    const std::tm local = platform::local_tm(system_clock::now());
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    const auto day = local_days(year(local.tm_year + 1900) / month(local.tm_mon + 1) /
                                std::chrono::day(local.tm_mday));
    return day + hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
}

std::string local_stamp(LocalMoment moment) {
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    // Seconds are cut, not rounded: 07:00:59 is written as 07:00.
    const hh_mm_ss time(floor<minutes>(moment - day));
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    return out;
}

bool valid_time(const std::string& time) {
    const auto digit = [&](std::size_t i) { return time[i] >= '0' && time[i] <= '9'; };
    // The length test has to come first, because digit indexes the text without a bounds check.
    if (time.size() != 5 || time[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) {
        return false;
    }
    return two_digits(time, 0) <= 23 && two_digits(time, 3) <= 59;
}

std::string next_run(const std::string& frequency, long long weekday, const std::string& time,
                     LocalMoment after) {
    // A stored time is checked on saving; an unreadable one still gives a run, at midnight.
    const int hour = valid_time(time) ? two_digits(time, 0) : 0;
    const int minute = valid_time(time) ? two_digits(time, 3) : 0;
    const auto day = floor<days>(after);
    LocalMoment candidate = day + hours(hour) + minutes(minute);
    if (frequency == "weekly") {
        // iso_encoding: Monday 1 … Sunday 7; ours: Monday 0 … Sunday 6.
        const long long today = std::chrono::weekday(day).iso_encoding() - 1;
        // The double modulo brings any number into 0 to 6, negative ones included: -1 becomes 6,
        // Sunday.
        const long long wanted = ((weekday % 7) + 7) % 7;
        // Adding 7 keeps the difference from going negative: from Wednesday (2) to Monday (0) is
        // (0 - 2 + 7) % 7 = 5 days.
        candidate += days((wanted - today + 7) % 7);
        // On the wanted weekday itself the time may have passed or be exactly now; both move on a
        // week, so a run never schedules itself again.
        if (candidate <= after) candidate += days(7);
    } else if (candidate <= after) {
        candidate += days(1);
    }
    return local_stamp(candidate);
}

std::string describe(const db::Schedule& schedule) {
    if (schedule.frequency == "weekly") {
        // Wrapped as in next_run, so the text names the day the schedule really runs and the index
        // stays inside kWeekdays.
        const long long index = ((schedule.weekday % 7) + 7) % 7;
        return std::string("毎週") + kWeekdays[index] + "曜 " + schedule.time;
    }
    return "毎日 " + schedule.time;
}

}  // namespace kovanta
