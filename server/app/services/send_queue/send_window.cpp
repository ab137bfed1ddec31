#include "app/services/send_queue/send_window.hpp"

namespace kovanta {

namespace {
long long rule(const nlohmann::json& rules, const char* name, long long absent) {
    const auto it = rules.find(name);
    return it != rules.end() && it->is_number() ? it->get<long long>() : absent;
}
}  // namespace

bool in_window(const nlohmann::json& rules, LocalMoment now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const weekday wd{day};
    const auto weekdays_only = rules.find("weekdaysOnly");
    if (weekdays_only != rules.end() && weekdays_only->is_boolean() && weekdays_only->get<bool>() &&
        (wd == Saturday || wd == Sunday)) {
        return false;
    }
    const long long hour = duration_cast<hours>(now - day).count();
    return rule(rules, "startHour", 9) <= hour && hour < rule(rules, "endHour", 18);
}

}  // namespace kovanta
