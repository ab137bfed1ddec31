/*
 * Decides from a tenant's rules and a local time whether mail may leave now.
 */
#include "app/services/send_queue/send_window.hpp"

#include "app/policy/holidays.hpp"

namespace kovanta {

namespace {
// A value that is not a number counts as missing.
long long rule(const nlohmann::json& rules, const char* name, long long absent) {
    const auto it = rules.find(name);
    return it != rules.end() && it->is_number() ? it->get<long long>() : absent;
}

bool flag(const nlohmann::json& rules, const char* name) {
    const auto it = rules.find(name);
    return it != rules.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

bool in_window(const nlohmann::json& rules, LocalMoment now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const weekday wd{day};
    if (flag(rules, "weekdaysOnly") && (wd == Saturday || wd == Sunday)) return false;
    if (flag(rules, "skipHolidays") && is_rest_day(year_month_day{day})) return false;
    const long long hour = duration_cast<hours>(now - day).count();
    // Start is included and end is not: 17:59 gives hour 17 and passes 18, 18:00 does not. An
    // endHour of 24 keeps the window open until midnight.
    return rule(rules, "startHour", 9) <= hour && hour < rule(rules, "endHour", 18);
}

}  // namespace kovanta
