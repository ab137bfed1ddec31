/*
 * Stores the service profiles of a tenant, read as a list or one by one. Both reads put their own
 * WHERE clause behind a shared SELECT and pass each row to the same reader. strengths is a list in
 * memory but a single JSON text in the table, so it is converted on the way in and out.
 */
#include "app/db/records/service_profile.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

namespace {

// Holds the whole SELECT up to the table name, not just the columns, so text added to it must
// start with a space. The insert cannot reuse it and repeats the column names.
constexpr const char* kProfileColumns =
    "SELECT id, tenant_id, name, service_name, target, strengths, cta, tone, signature, active "
    "FROM service_profiles";

// Column numbers are fixed to the order in kProfileColumns; a column put in the middle shifts
// those after it. The statement must already stand on a row.
ServiceProfile read_profile(SQLite::Statement& q) {
    ServiceProfile p;
    p.id = text_or(q.getColumn(0));
    p.tenant_id = text_or(q.getColumn(1));
    p.name = text_or(q.getColumn(2));
    p.service_name = text_or(q.getColumn(3));
    p.target = text_or(q.getColumn(4));
    // Counterpart of the json_text call in insert_profile and update_profile; the three must agree
    // on the format.
    p.strengths = text_list(q.getColumn(5));
    p.cta = text_or(q.getColumn(6));
    p.tone = text_or(q.getColumn(7));
    p.signature = text_or(q.getColumn(8));
    p.active = bool_or(q.getColumn(9), true);
    return p;
}

}  // namespace

std::vector<ServiceProfile> list_profiles(SQLite::Database& db, const std::string& tenant_id) {
    // Inactive profiles are listed too; a caller that wants only active ones must check the flag.
    SQLite::Statement q(db, std::string(kProfileColumns) + " WHERE tenant_id = ? ORDER BY rowid");
    q.bind(1, tenant_id);
    std::vector<ServiceProfile> rows;
    while (q.executeStep()) rows.push_back(read_profile(q));
    return rows;
}

std::optional<ServiceProfile> find_profile(SQLite::Database& db, const std::string& tenant_id,
                                           const std::string& id) {
    SQLite::Statement q(db, std::string(kProfileColumns) + " WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    return read_profile(q);
}

void insert_profile(SQLite::Database& db, const ServiceProfile& p) {
    SQLite::Statement q(
        db,
        "INSERT INTO service_profiles (id, tenant_id, name, service_name, target, "
        "strengths, cta, tone, signature, active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, p.id);
    q.bind(2, p.tenant_id);
    q.bind(3, p.name);
    q.bind(4, p.service_name);
    q.bind(5, p.target);
    q.bind(6, json_text(p.strengths));
    q.bind(7, p.cta);
    q.bind(8, p.tone);
    q.bind(9, p.signature);
    // The flag is stored as 1 or 0.
    q.bind(10, p.active ? 1 : 0);
    q.exec();
}

void update_profile(SQLite::Database& db, const ServiceProfile& p) {
    SQLite::Statement q(
        db,
        "UPDATE service_profiles SET name = ?, service_name = ?, target = ?, strengths = ?, "
        "cta = ?, tone = ?, signature = ?, active = ? WHERE tenant_id = ? AND id = ?");
    q.bind(1, p.name);
    q.bind(2, p.service_name);
    q.bind(3, p.target);
    q.bind(4, json_text(p.strengths));
    q.bind(5, p.cta);
    q.bind(6, p.tone);
    q.bind(7, p.signature);
    q.bind(8, p.active ? 1 : 0);
    // Here the tenant comes before the id, as in the WHERE clause: eight changed columns, then
    // positions 9 and 10. If no row matches both, nothing is written and no error is raised.
    q.bind(9, p.tenant_id);
    q.bind(10, p.id);
    q.exec();
}

}  // namespace kovanta::db
