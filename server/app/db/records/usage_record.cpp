/*
 * Books one usage row, binding the fields in the order of the column list; the tenant must exist
 * where foreign keys are enforced, while job_id and company_id are plain text without a reference.
 */
#include "app/db/records/usage_record.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::db {

void insert_usage_record(SQLite::Database& db, const UsageRecord& r) {
    SQLite::Statement q(
        db,
        "INSERT INTO usage_records (id, tenant_id, job_id, company_id, at, service, "
        "units, usd, jpy, detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, r.id);
    q.bind(2, r.tenant_id);
    q.bind(3, r.job_id);
    q.bind(4, r.company_id);
    q.bind(5, r.at);
    q.bind(6, r.service);
    q.bind(7, r.units);
    q.bind(8, r.usd);
    q.bind(9, r.jpy);
    q.bind(10, r.detail);
    q.exec();
}

}  // namespace kovanta::db
