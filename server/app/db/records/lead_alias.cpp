/*
 * Loads a tenant's lead aliases as one list and adds new ones. There is no lookup by key, so a
 * caller that wants to match a lead searches the list itself.
 */
#include "app/db/records/lead_alias.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

std::vector<LeadAlias> list_lead_aliases(SQLite::Database& db, const std::string& tenant_id) {
    // rowid order normally gives the aliases in the order they were added.
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, lead_key, company_id, reason, created_at FROM "
                        "lead_aliases WHERE tenant_id = ? ORDER BY rowid");
    q.bind(1, tenant_id);
    std::vector<LeadAlias> rows;
    while (q.executeStep()) {
        // The braces fill LeadAlias in declaration order, so the SELECT list must follow the
        // struct.
        rows.push_back({text_or(q.getColumn(0)), text_or(q.getColumn(1)), text_or(q.getColumn(2)),
                        text_or(q.getColumn(3)), text_or(q.getColumn(4)), text_or(q.getColumn(5))});
    }
    return rows;
}

void insert_lead_alias(SQLite::Database& db, const LeadAlias& a) {
    SQLite::Statement q(db,
                        "INSERT INTO lead_aliases (id, tenant_id, lead_key, company_id, reason, "
                        "created_at) VALUES (?, ?, ?, ?, ?, ?)");
    q.bind(1, a.id);
    q.bind(2, a.tenant_id);
    q.bind(3, a.lead_key);
    q.bind(4, a.company_id);
    q.bind(5, a.reason);
    q.bind(6, a.created_at);
    q.exec();
}

}  // namespace kovanta::db
