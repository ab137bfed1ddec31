#pragma once
// Japanese public holidays as the holiday law defines them since 1948: the named days with the
// dates each had over the years, the equinox days by the astronomical approximation, substitute
// holidays, the day between two holidays and the one-off days. Equinox days of years the
// government has not yet announced are predictions. Pure functions; safe from any thread.
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace kovanta {

struct Holiday {
    std::chrono::year_month_day date;
    std::string_view
        name;  // as the government's list names it; "休日" for substitute and between days
};

// Every holiday of `y` in date order. Each year is computed once and kept; the reference stays
// valid.
const std::vector<Holiday>& holidays_of(std::chrono::year y);

// The holiday's name, or nothing on an ordinary day.
std::optional<std::string_view> holiday_name(std::chrono::year_month_day date);

// December 29 to January 3, when offices are closed although most of it is no holiday.
bool in_year_end_break(std::chrono::year_month_day date);

// A holiday or a day of the year-end break: a day the "skipHolidays" rule keeps free of mail.
bool is_rest_day(std::chrono::year_month_day date);

}  // namespace kovanta
