#pragma once
// Small text helpers of request handling.
#include <string>
#include <string_view>

namespace kovanta {

// "MM/DD HH:MM" of a time stamp "YYYY-MM-DDTHH:MM".
std::string month_day_time(std::string_view stamp);

}  // namespace kovanta
