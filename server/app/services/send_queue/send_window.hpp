#pragma once
// The sending window of the tenant's rules: the hours of the day, weekdays only when so set, and
// neither public holidays nor December 29 to January 3 when skipHolidays is set.
#include <nlohmann/json.hpp>

#include "app/jobs/schedule_timing.hpp"

namespace kovanta {

// `rules` as rules_of gives them; a missing startHour or endHour counts as 9 or 18.
bool in_window(const nlohmann::json& rules, LocalMoment now);

}  // namespace kovanta
