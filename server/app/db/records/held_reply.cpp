/*
 * Adds, loads and removes replies that wait for a decision. A held reply is inserted once and
 * later fetched or deleted by tenant and id; there is no update, so its content stays as first
 * stored.
 */
#include "app/db/records/held_reply.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

void insert_held_reply(SQLite::Database& db, const HeldReply& h) {
    SQLite::Statement q(db,
                        "INSERT INTO held_replies (id, tenant_id, company_id, message_id, address, "
                        "from_address, subject, text, received_at, model_reason) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, h.id);
    q.bind(2, h.tenant_id);
    // An empty company_id is stored as NULL, not as an empty string: bind with only a position
    // sets NULL. The column then holds either a real id or nothing, which matters to queries or
    // foreign keys that tell the two apart.
    if (h.company_id.empty()) {
        q.bind(3);
    } else {
        q.bind(3, h.company_id);
    }
    q.bind(4, h.message_id);
    q.bind(5, h.address);
    q.bind(6, h.from_address);
    q.bind(7, h.subject);
    q.bind(8, h.text);
    q.bind(9, h.received_at);
    q.bind(10, h.model_reason);
    q.exec();
}

std::optional<HeldReply> find_held_reply(SQLite::Database& db, const std::string& tenant_id,
                                         const std::string& id) {
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, company_id, message_id, address, from_address, "
                        "subject, text, received_at, model_reason FROM held_replies "
                        "WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    HeldReply h;
    // Pointers in the order of the SELECT columns, so column 2 goes to company_id and column 9 to
    // model_reason. A new column needs a place here and a higher loop limit below.
    std::string* fields[] = {&h.id,          &h.tenant_id,    &h.company_id, &h.message_id,
                             &h.address,     &h.from_address, &h.subject,    &h.text,
                             &h.received_at, &h.model_reason};
    for (int i = 0; i < 10; ++i) *fields[i] = text_or(q.getColumn(i));
    return h;
}

void delete_held_reply(SQLite::Database& db, const std::string& tenant_id, const std::string& id) {
    SQLite::Statement q(db, "DELETE FROM held_replies WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    q.exec();
}

}  // namespace kovanta::db
