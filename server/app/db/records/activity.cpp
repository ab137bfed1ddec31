#include "app/db/records/activity.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::db {

void insert_activity(SQLite::Database& db, const Activity& a) {
    SQLite::Statement q(db,
                        "INSERT INTO activities (id, tenant_id, company_id, at, user, type, "
                        "detail) VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, a.id);
    q.bind(2, a.tenant_id);
    if (a.company_id) {
        q.bind(3, *a.company_id);
    } else {
        q.bind(3);
    }
    q.bind(4, a.at);
    q.bind(5, a.user);
    q.bind(6, a.type);
    q.bind(7, a.detail);
    q.exec();
}

}  // namespace kovanta::db
