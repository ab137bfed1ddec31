#pragma once
// The YYYY-MM-DD text form of a calendar date.
#include <chrono>
#include <string>

namespace leadgen {

// "YYYY-MM-DD", year zero-padded to four digits.
std::string iso_date(std::chrono::year_month_day date);

}  // namespace leadgen
