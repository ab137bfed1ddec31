#include "app/services/reports/report_data.hpp"

#include <cstdio>

namespace kovanta::reports {

std::array<long long, 4> daily_counts(const DailyRow& r) {
    return {r.leads, r.calls, r.appointments, r.mails};
}

std::array<long long, 7> user_counts(const UserRow& r) {
    return {r.calls,          r.appointments, r.mails_approved, r.forms_sent,
            r.status_changes, r.won,          r.total};
}

std::string iso_date(Date day) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

}  // namespace kovanta::reports
