/*
 * Reads or changes the status and owner of many companies of one tenant with a single statement
 * per call. Both setters pass their UPDATE text to set_column, which binds the values and runs it.
 * Ids that are unknown or belong to another tenant match nothing, so they are absent from the
 * returned map and untouched by the updates.
 */
#include "app/db/records/company_bulk.hpp"

#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace kovanta::db {

namespace {

// The ids travel as one JSON array that SQLite unpacks with json_each: one bound value, whatever
// the count, and nothing of the ids ever becomes SQL text.
std::string id_array(const std::vector<std::string>& ids) { return nlohmann::json(ids).dump(); }

// `sql` must have exactly three placeholders in this order: new value, tenant, id array.
void set_column(SQLite::Database& db, const char* sql, const std::string& tenant_id,
                const std::vector<std::string>& ids, const std::string& value) {
    if (ids.empty()) return;
    SQLite::Statement q(db, sql);
    q.bind(1, value);
    q.bind(2, tenant_id);
    // An id that is not valid UTF-8 makes dump throw, before the statement has run.
    q.bind(3, id_array(ids));
    q.exec();
}

}  // namespace

std::unordered_map<std::string, CompanyAssignment> find_company_assignments(
    SQLite::Database& db, const std::string& tenant_id, const std::vector<std::string>& ids) {
    std::unordered_map<std::string, CompanyAssignment> found;
    if (ids.empty()) return found;
    SQLite::Statement q(db,
                        "SELECT id, status, owner FROM companies WHERE tenant_id = ? AND id IN "
                        "(SELECT value FROM json_each(?))");
    q.bind(1, tenant_id);
    q.bind(2, id_array(ids));
    // The count is an upper bound: IN returns a row once even if its id is listed twice, and
    // unmatched ids add nothing.
    found.reserve(ids.size());
    while (q.executeStep()) {
        found.emplace(q.getColumn(0).getString(),
                      CompanyAssignment{q.getColumn(1).getString(), q.getColumn(2).getString()});
    }
    return found;
}

void set_company_status(SQLite::Database& db, const std::string& tenant_id,
                        const std::vector<std::string>& ids, const std::string& status) {
    set_column(db,
               "UPDATE companies SET status = ? WHERE tenant_id = ? AND id IN "
               "(SELECT value FROM json_each(?))",
               tenant_id, ids, status);
}

void set_company_owner(SQLite::Database& db, const std::string& tenant_id,
                       const std::vector<std::string>& ids, const std::string& owner) {
    set_column(db,
               "UPDATE companies SET owner = ? WHERE tenant_id = ? AND id IN "
               "(SELECT value FROM json_each(?))",
               tenant_id, ids, owner);
}

}  // namespace kovanta::db
