#pragma once
// Calendar dates as the sources use them: today's local date and the YYYY-MM-DD text form.
#include <chrono>

#include "leadgen/text/iso_date.hpp"

namespace leadgen {

// Today's date in the local time zone.
std::chrono::year_month_day local_today();

}  // namespace leadgen
