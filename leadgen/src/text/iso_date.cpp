/*
 * Formats a date as zero-padded year, month and day: 5 March 2024 becomes "2024-03-05".
 */
#include "leadgen/text/iso_date.hpp"

#include <cstdio>

namespace leadgen {

std::string iso_date(std::chrono::year_month_day date) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace leadgen
