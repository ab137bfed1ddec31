/*
 * Reads, adds, changes and removes single rows of the contacts table, with one prepared statement
 * per call. Reads copy columns into the struct by position and writes bind its members the same
 * way, so a SQL column list and the member list under it must keep the same order. Lookups,
 * updates and deletes match on tenant as well as id, so an id of another tenant finds nothing.
 */
#include "app/db/records/contact.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

std::optional<Contact> find_contact(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id) {
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, company_id, name, department, title, phone, email, "
                        "note, created_at FROM contacts WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    Contact c;
    int i = 0;
    // Members stand in the order of the SELECT columns; i starts at 0 because result columns are
    // zero-based.
    for (auto* field : {&c.id, &c.tenant_id, &c.company_id, &c.name, &c.department, &c.title,
                        &c.phone, &c.email, &c.note, &c.created_at}) {
        *field = text_or(q.getColumn(i++));
    }
    return c;
}

void insert_contact(SQLite::Database& db, const Contact& c) {
    SQLite::Statement q(db,
                        "INSERT INTO contacts (id, tenant_id, company_id, name, department, title, "
                        "phone, email, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Bind positions start at 1, unlike result columns, so created_at lands on 10, the last
    // placeholder.
    int i = 1;
    for (const auto* value : {&c.id, &c.tenant_id, &c.company_id, &c.name, &c.department, &c.title,
                              &c.phone, &c.email, &c.note, &c.created_at}) {
        q.bind(i++, *value);
    }
    q.exec();
}

void update_contact(SQLite::Database& db, const Contact& c) {
    SQLite::Statement q(db,
                        "UPDATE contacts SET name = ?, department = ?, title = ?, phone = ?, "
                        "email = ?, note = ? WHERE id = ? AND tenant_id = ?");
    int i = 1;
    // id and tenant_id come last because they fill the WHERE clause, as positions 7 and 8 after
    // the six changed columns.
    for (const auto* value :
         {&c.name, &c.department, &c.title, &c.phone, &c.email, &c.note, &c.id, &c.tenant_id}) {
        q.bind(i++, *value);
    }
    q.exec();
}

void delete_contact(SQLite::Database& db, const std::string& tenant_id, const std::string& id) {
    SQLite::Statement q(db, "DELETE FROM contacts WHERE id = ? AND tenant_id = ?");
    q.bind(1, id);
    q.bind(2, tenant_id);
    q.exec();
}

}  // namespace kovanta::db
