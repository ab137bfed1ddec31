#pragma once
// Time stamps and identifiers shared by every record.
#include <chrono>
#include <string>
#include <string_view>

namespace kovanta {

using Clock = std::chrono::system_clock;

// Local time as "YYYY-MM-DDTHH:MM": fixed width, so stamps compare and sort as text.
std::string now_str();
std::string format_stamp(Clock::time_point t);

// Local date as "YYYY-MM-DD".
std::string today_str();

// "MM/DD HH:MM" of a stamp "YYYY-MM-DDTHH:MM", for sentences of the activity log.
std::string month_day_time(std::string_view stamp);

// The first 16 lower-case hexadecimal digits of a random version-4 UUID.
std::string new_id();

// All 32 hexadecimal digits of a random version-4 UUID (message unsubscribe tokens).
std::string new_uuid_hex();

}  // namespace kovanta
