#pragma once
// When a schedule runs next, and how it is described in activity texts. Local wall-clock time
// throughout: schedules say "07:00" and mean 07:00 on the user's clock.
#include <chrono>
#include <string>

#include "app/db/records/schedule.hpp"

namespace kovanta {

using LocalMoment = std::chrono::local_seconds;

// The current local time.
LocalMoment local_now();

// "YYYY-MM-DDTHH:MM" of a local moment.
std::string local_stamp(LocalMoment moment);

// The first run strictly later than `after`: on the given weekday (0 = Monday) for "weekly",
// every day for anything else, at `time` ("HH:MM").
std::string next_run(const std::string& frequency, long long weekday, const std::string& time,
                     LocalMoment after);

// "毎週月曜 07:00" or "毎日 07:00".
std::string describe(const db::Schedule& schedule);

// True for "HH:MM" with hour 00–23 and minute 00–59.
bool valid_time(const std::string& time);

}  // namespace kovanta
