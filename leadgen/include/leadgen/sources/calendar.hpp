#pragma once
// Calendar dates as the sources use them: today's local date and the YYYY-MM-DD text form.
#include <chrono>
#include <string>

namespace leadgen {

// Today's date in the local time zone.
std::chrono::year_month_day local_today();

// "YYYY-MM-DD", year zero-padded to four digits.
std::string iso_date(std::chrono::year_month_day date);

}  // namespace leadgen
