/*
 * Reads the system clock and turns it into the local date.
 */
#include "leadgen/sources/calendar.hpp"

#include "platform/local_time.hpp"

namespace leadgen {

std::chrono::year_month_day local_today() {
    return platform::local_date(std::chrono::system_clock::now());
}

}  // namespace leadgen
