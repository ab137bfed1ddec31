/*
 * Flattens daily and user rows into arrays of counts, whose order must match the headers and keys
 * in the header file.
 */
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

}  // namespace kovanta::reports
