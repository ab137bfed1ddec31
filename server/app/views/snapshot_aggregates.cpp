/*
 * Computes two summaries of a tenant's records with grouped SQL and writes them as JSON. The usage
 * rows come from one query, are labelled and sorted in memory, and are then written. The team
 * statistics merge three queries into one map keyed by user name before the rows are ordered and
 * written.
 */
#include "app/views/snapshot_aggregates.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/access/activity_log.hpp"
#include "app/views/column_writer.hpp"
#include "leadgen/usage/service_labels.hpp"

namespace kovanta {

namespace {

struct UsageRow {
    std::string month;
    std::string label;
    long long calls;
    double units;
    std::string unit;
    double jpy;
};

// One user's counts. `total` also takes in activity types without a counter of their own, so it
// can exceed the sum of the counters; appointments come from call_logs and are not part of it.
struct TeamRow {
    std::string user;
    long long total = 0, appointments = 0, calls = 0, mails_approved = 0, forms_sent = 0,
              status_changes = 0;
};

// Picks the counter an activity type feeds, as a pointer into `row`. Null means the type counts
// towards the total alone.
long long* counter_of(TeamRow& row, const std::string& type) {
    if (type == "架電") return &row.calls;
    if (type == "メール承認") return &row.mails_approved;
    if (type == "フォーム送信") return &row.forms_sent;
    if (type == "ステータス変更") return &row.status_changes;
    return nullptr;
}

}  // namespace

void usage_rows_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id) {
    // The month is the first seven characters of the stamp, so one beginning 2025-03-14 falls
    // under 2025-03. coalesce gives 0 where a group holds only NULL amounts.
    SQLite::Statement q(db,
                        "SELECT substr(at, 1, 7) AS month, service, count(*), "
                        "coalesce(sum(units), 0), coalesce(sum(jpy), 0) FROM usage_records "
                        "WHERE tenant_id = ? GROUP BY month, service");
    q.bind(1, tenant_id);
    std::vector<UsageRow> rows;
    while (q.executeStep()) {
        const std::string service = q.getColumn(1).getString();
        rows.push_back({q.getColumn(0).getString(), leadgen::service_label(service),
                        q.getColumn(2).getInt64(), q.getColumn(3).getDouble(),
                        leadgen::service_unit(service), q.getColumn(4).getDouble()});
    }
    // The label exists only after service_label has run, so the query cannot sort by it. Months
    // compare as text, which puts 2025-03 ahead of 2025-02.
    std::sort(rows.begin(), rows.end(), [](const UsageRow& a, const UsageRow& b) {
        return a.month != b.month ? a.month > b.month : a.label > b.label;
    });
    w.StartArray();
    for (const auto& r : rows) {
        w.StartObject();
        key(w, "month");
        write_string(w, r.month);
        key(w, "service");
        write_string(w, r.label);
        key(w, "calls");
        w.Int64(r.calls);
        key(w, "units");
        w.Double(r.units);
        key(w, "unit");
        write_string(w, r.unit);
        key(w, "jpy");
        // Rounded to two decimals only after summing: 12.346 becomes 1234.6, then 1235, then
        // 12.35.
        w.Double(std::round(r.jpy * 100.0) / 100.0);
        w.EndObject();
    }
    w.EndArray();
}

void team_stats_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
                    Clock::time_point now) {
    const std::string since = format_stamp(now - std::chrono::hours(24 * 7));
    std::map<std::string, TeamRow> rows;
    // Creates a zeroed row the first time a name is seen. The returned reference stays valid while
    // other users are added, as std::map does not move its elements.
    auto row_of = [&rows](const std::string& user) -> TeamRow& {
        auto& row = rows[user];
        row.user = user;
        return row;
    };

    SQLite::Statement activities(db,
                                 "SELECT user, type, count(*) FROM activities WHERE tenant_id = ? "
                                 "AND at >= ? AND user <> ? GROUP BY user, type");
    activities.bind(1, tenant_id);
    activities.bind(2, since);
    activities.bind(3, kSystemUser);
    while (activities.executeStep()) {
        auto& row = row_of(activities.getColumn(0).getString());
        const long long count = activities.getColumn(2).getInt64();
        row.total += count;
        // Five 架電 activities raise both total and calls by 5; a type without a counter raises only
        // total.
        if (auto* counter = counter_of(row, activities.getColumn(1).getString())) *counter += count;
    }

    SQLite::Statement appointments(db,
                                   "SELECT user, count(*) FROM call_logs WHERE tenant_id = ? AND "
                                   "at >= ? AND result = 'アポ獲得' GROUP BY user");
    appointments.bind(1, tenant_id);
    appointments.bind(2, since);
    while (appointments.executeStep()) {
        row_of(appointments.getColumn(0).getString()).appointments +=
            appointments.getColumn(1).getInt64();
    }

    // Gives active users without any activity a row of zeros. Names found by the earlier queries
    // keep their rows even if they are not among the active users.
    SQLite::Statement users(db, "SELECT name FROM users WHERE tenant_id = ? AND active = 1");
    users.bind(1, tenant_id);
    while (users.executeStep()) row_of(users.getColumn(0).getString());

    std::vector<TeamRow> ordered;
    for (auto& [name, row] : rows) ordered.push_back(row);
    // Highest total first, ties by name: B with 5, A with 9 and C with 5 come out as A, B, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TeamRow& a, const TeamRow& b) {
        return a.total != b.total ? a.total > b.total : a.user < b.user;
    });

    w.StartObject();
    key(w, "days");
    w.Int(7);
    key(w, "since");
    write_string(w, since);
    key(w, "rows");
    w.StartArray();
    for (const auto& r : ordered) {
        w.StartObject();
        key(w, "user");
        write_string(w, r.user);
        key(w, "total");
        w.Int64(r.total);
        key(w, "appointments");
        w.Int64(r.appointments);
        key(w, "calls");
        w.Int64(r.calls);
        key(w, "mailsApproved");
        w.Int64(r.mails_approved);
        key(w, "formsSent");
        w.Int64(r.forms_sent);
        key(w, "statusChanges");
        w.Int64(r.status_changes);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace kovanta
