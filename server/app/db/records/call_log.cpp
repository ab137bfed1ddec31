/*
 * Stores one call as one row.
 */
#include "app/db/records/call_log.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::db {

void insert_call_log(SQLite::Database& db, const CallLog& c) {
    SQLite::Statement q(
        db,
        "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, result, "
        "note, next_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int i = 1;
    // The pointers follow the column order of the INSERT. One loop suffices because all nine
    // fields are strings; a field of another type would not compile here.
    for (const auto* value : {&c.id, &c.tenant_id, &c.company_id, &c.at, &c.user, &c.phone,
                              &c.result, &c.note, &c.next_at}) {
        q.bind(i++, *value);
    }
    q.exec();
}

}  // namespace kovanta::db
