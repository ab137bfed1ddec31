/*
 * Keeps the credentials table: lookup and delete go by tenant and service key, while an update
 * goes by the row's id, so a caller normally finds the row first, changes the struct and hands it
 * back. The secret passes through as the text it is given; nothing here seals or opens it.
 */
#include "app/db/records/credential.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

std::optional<Credential> find_credential(SQLite::Database& db, const std::string& tenant_id,
                                          const std::string& key) {
    SQLite::Statement q(
        db,
        "SELECT id, tenant_id, key, encrypted_value, masked, status, "
        "last_checked_at, message FROM credentials WHERE tenant_id = ? AND key = ?");
    q.bind(1, tenant_id);
    q.bind(2, key);
    if (!q.executeStep()) return std::nullopt;
    // The braces fill Credential in declaration order, so the SELECT list, these indexes and the
    // struct's members must change together. The fallback passed for status is the same text as
    // the member's default.
    return Credential{text_or(q.getColumn(0)), text_or(q.getColumn(1)),
                      text_or(q.getColumn(2)), text_or(q.getColumn(3)),
                      text_or(q.getColumn(4)), text_or(q.getColumn(5), "未設定"),
                      text_or(q.getColumn(6)), text_or(q.getColumn(7))};
}

void insert_credential(SQLite::Database& db, const Credential& c) {
    SQLite::Statement q(db,
                        "INSERT INTO credentials (id, tenant_id, key, encrypted_value, masked, "
                        "status, last_checked_at, message) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    int i = 1;
    // Eight members in the order of the column list, bound from position 1 to 8.
    for (const auto* value : {&c.id, &c.tenant_id, &c.key, &c.encrypted_value, &c.masked, &c.status,
                              &c.last_checked_at, &c.message}) {
        q.bind(i++, *value);
    }
    q.exec();
}

void update_credential(SQLite::Database& db, const Credential& c) {
    SQLite::Statement q(db,
                        "UPDATE credentials SET encrypted_value = ?, masked = ?, status = ?, "
                        "last_checked_at = ?, message = ? WHERE id = ?");
    int i = 1;
    // The id goes last because the WHERE clause holds the sixth placeholder.
    for (const auto* value :
         {&c.encrypted_value, &c.masked, &c.status, &c.last_checked_at, &c.message, &c.id}) {
        q.bind(i++, *value);
    }
    q.exec();
}

// A key without a row deletes nothing and raises no error.
void delete_credential(SQLite::Database& db, const std::string& tenant_id, const std::string& key) {
    SQLite::Statement q(db, "DELETE FROM credentials WHERE tenant_id = ? AND key = ?");
    q.bind(1, tenant_id);
    q.bind(2, key);
    q.exec();
}

}  // namespace kovanta::db
