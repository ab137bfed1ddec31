/*
 * Stores and reads the suppressions table, one prepared statement per call, inside whatever
 * transaction the caller has open on the connection. The reads and the delete filter on tenant_id,
 * so an id that belongs to another tenant behaves like one that doesn't exist. Both reads share
 * one select list and fill Suppression by position.
 */
#include "app/db/records/suppression.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

std::vector<Suppression> list_suppressions(SQLite::Database& db, const std::string& tenant_id) {
    // Rows with the same `at` fall back to rowid, which normally puts the later insert first.
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, kind, value, reason, at, user FROM suppressions "
                        "WHERE tenant_id = ? ORDER BY at DESC, rowid DESC");
    q.bind(1, tenant_id);
    std::vector<Suppression> rows;
    while (q.executeStep()) {
        // The select list must keep the member order of Suppression: all seven are strings, so a
        // swapped pair would still compile.
        rows.push_back({text_or(q.getColumn(0)), text_or(q.getColumn(1)), text_or(q.getColumn(2)),
                        text_or(q.getColumn(3)), text_or(q.getColumn(4)), text_or(q.getColumn(5)),
                        text_or(q.getColumn(6))});
    }
    return rows;
}

std::optional<Suppression> find_suppression(SQLite::Database& db, const std::string& tenant_id,
                                            const std::string& id) {
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, kind, value, reason, at, user FROM suppressions "
                        "WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    return Suppression{text_or(q.getColumn(0)), text_or(q.getColumn(1)), text_or(q.getColumn(2)),
                       text_or(q.getColumn(3)), text_or(q.getColumn(4)), text_or(q.getColumn(5)),
                       text_or(q.getColumn(6))};
}

// An unknown id deletes no row and raises no error; a caller that needs to know must look first
// with find_suppression().
void delete_suppression(SQLite::Database& db, const std::string& tenant_id, const std::string& id) {
    SQLite::Statement q(db, "DELETE FROM suppressions WHERE id = ? AND tenant_id = ?");
    q.bind(1, id);
    q.bind(2, tenant_id);
    q.exec();
}

void insert_suppression(SQLite::Database& db, const Suppression& s) {
    SQLite::Statement q(db,
                        "INSERT INTO suppressions (id, tenant_id, kind, value, reason, at, user) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, s.id);
    q.bind(2, s.tenant_id);
    q.bind(3, s.kind);
    q.bind(4, s.value);
    q.bind(5, s.reason);
    q.bind(6, s.at);
    q.bind(7, s.user);
    q.exec();
}

}  // namespace kovanta::db
