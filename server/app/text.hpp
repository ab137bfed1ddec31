#pragma once
// Small text helpers of request handling.
#include <string>
#include <string_view>

namespace kovanta {

// Without leading and trailing white space, including the ideographic space U+3000 and U+00A0.
std::string trim(std::string_view text);

// True when the text holds a white-space character (as above).
bool has_space(std::string_view text);

// "MM/DD HH:MM" of a time stamp "YYYY-MM-DDTHH:MM".
std::string month_day_time(std::string_view stamp);

}  // namespace kovanta
