/*
 * Stores recurring collections and finds those that are due. One column list and one row reader
 * serve both queries, and one binder serves insert and update, so a new field is mostly added in
 * those three places. Nothing here works out the next run: a schedule stays due until its
 * next_run_at is moved on or it is disabled or deleted.
 */
#include "app/db/records/schedule.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

namespace {

// id and tenant_id come first and the rest follows the order of bind_fields, which lets the insert
// bind two values and leave the other twelve to it.
constexpr const char* kScheduleColumns =
    "id, tenant_id, name, source, params, frequency, weekday, time, enabled, last_run_at, "
    "next_run_at, user_id, user, last_result";

// Expects a statement standing on a row. next moves on one column per call, so the order of these
// lines must follow kScheduleColumns.
Schedule read(SQLite::Statement& q) {
    Schedule s;
    int i = 0;
    auto next = [&]() { return q.getColumn(i++); };
    s.id = text_or(next());
    s.tenant_id = text_or(next());
    s.name = text_or(next());
    s.source = text_or(next());
    s.params = json_or(next(), nlohmann::json::object());
    s.frequency = text_or(next(), "daily");
    s.weekday = int_or(next());
    s.time = text_or(next(), "07:00");
    s.enabled = bool_or(next(), true);
    s.last_run_at = text_or(next());
    s.next_run_at = text_or(next());
    s.user_id = text_or(next());
    s.user = text_or(next());
    s.last_result = text_or(next());
    return s;
}

// Binds name … last_result from position `i`; returns the next position.
int bind_fields(SQLite::Statement& q, const Schedule& s, int i) {
    q.bind(i++, s.name);
    q.bind(i++, s.source);
    q.bind(i++, json_text(s.params));
    q.bind(i++, s.frequency);
    q.bind(i++, static_cast<int64_t>(s.weekday));
    q.bind(i++, s.time);
    // Stored as 1 or 0; due_schedules compares the column with 1.
    q.bind(i++, s.enabled ? 1 : 0);
    q.bind(i++, s.last_run_at);
    q.bind(i++, s.next_run_at);
    q.bind(i++, s.user_id);
    q.bind(i++, s.user);
    q.bind(i++, s.last_result);
    return i;
}

}  // namespace

std::optional<Schedule> find_schedule(SQLite::Database& db, const std::string& tenant_id,
                                      const std::string& id) {
    SQLite::Statement q(db, std::string("SELECT ") + kScheduleColumns +
                                " FROM schedules WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    return read(q);
}

std::vector<Schedule> due_schedules(SQLite::Database& db, const std::string& stamp) {
    // Times are compared as text, so stamp must have the same format as the stored values: a run
    // at 07:00 is due at 07:05 of the same day. The test for an empty string is needed because it
    // sorts before any stamp and would otherwise count as due.
    SQLite::Statement q(db, std::string("SELECT ") + kScheduleColumns +
                                " FROM schedules WHERE enabled = 1 AND next_run_at IS NOT NULL "
                                "AND next_run_at != '' AND next_run_at <= ? ORDER BY next_run_at");
    q.bind(1, stamp);
    std::vector<Schedule> out;
    while (q.executeStep()) out.push_back(read(q));
    return out;
}

void insert_schedule(SQLite::Database& db, const Schedule& s) {
    SQLite::Statement q(db, std::string("INSERT INTO schedules (") + kScheduleColumns +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, s.id);
    q.bind(2, s.tenant_id);
    // Positions 1 and 2 are taken, so the twelve fields fill 3 to 14.
    bind_fields(q, s, 3);
    q.exec();
}

void update_schedule(SQLite::Database& db, const Schedule& s) {
    SQLite::Statement q(db,
                        "UPDATE schedules SET name = ?, source = ?, params = ?, frequency = ?, "
                        "weekday = ?, time = ?, enabled = ?, last_run_at = ?, next_run_at = ?, "
                        "user_id = ?, user = ?, last_result = ? WHERE id = ?");
    // Twelve fields from position 1 return 13, the placeholder of the WHERE clause. Using the
    // returned value keeps this right when bind_fields grows.
    const int i = bind_fields(q, s, 1);
    q.bind(i, s.id);
    q.exec();
}

void delete_schedule(SQLite::Database& db, const std::string& id) {
    SQLite::Statement q(db, "DELETE FROM schedules WHERE id = ?");
    q.bind(1, id);
    q.exec();
}

}  // namespace kovanta::db
