/*
 * Appends activity rows, singly or in bulk, through one INSERT text and one binding helper.
 */
#include "app/db/records/activity.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::db {

namespace {

constexpr const char* kInsert =
    "INSERT INTO activities (id, tenant_id, company_id, at, user, type, detail) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";

void bind_and_run(SQLite::Statement& q, const Activity& a) {
    q.bind(1, a.id);
    q.bind(2, a.tenant_id);
    if (a.company_id) {
        q.bind(3, *a.company_id);
    } else {
        // Binding NULL explicitly matters in bulk: reset keeps old bindings, so the previous row's
        // company would otherwise carry over.
        q.bind(3);
    }
    q.bind(4, a.at);
    q.bind(5, a.user);
    q.bind(6, a.type);
    q.bind(7, a.detail);
    q.exec();
}

}  // namespace

void insert_activity(SQLite::Database& db, const Activity& a) {
    SQLite::Statement q(db, kInsert);
    bind_and_run(q, a);
}

void insert_activities(SQLite::Database& db, const std::vector<Activity>& activities) {
    if (activities.empty()) return;
    SQLite::Statement q(db, kInsert);
    for (const auto& a : activities) {
        bind_and_run(q, a);
        // SQLite accepts new bindings on an executed statement only after a reset.
        q.reset();
    }
}

}  // namespace kovanta::db
