#pragma once
// The sending window of the tenant's rules: the hours of the day, and weekdays only when so set.
// Public holidays are not considered.
#include <nlohmann/json.hpp>

#include "app/jobs/schedule_timing.hpp"

namespace kovanta {

// `rules` as rules_of gives them; a missing startHour or endHour counts as 9 or 18.
bool in_window(const nlohmann::json& rules, LocalMoment now);

}  // namespace kovanta
