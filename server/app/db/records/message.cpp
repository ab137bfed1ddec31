/*
 * Stores outreach messages and reads them back singly or by status. Both reads share one column
 * list and one row reader, and the insert uses the same list, so the three stay in step. Updates
 * have their own shorter list, which leaves out the columns that stay fixed after the insert.
 */
#include "app/db/records/message.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

namespace {

// TO is an SQL keyword, so the column name must stay in double quotes here and in the UPDATE. The
// order is relied on by read_message and insert_message.
constexpr const char* kMessageColumns =
    "id, tenant_id, company_id, channel, \"to\", subject, body, status, profile_id, scheduled_at, "
    "sent_at, approved_by, error, unsubscribe_token";

// Reads the row the statement stands on; the caller must have had a true executeStep first. The
// assignments follow kMessageColumns, since next moves on one column per call.
Message read_message(SQLite::Statement& q) {
    Message m;
    int i = 0;
    auto next = [&]() { return text_or(q.getColumn(i++)); };
    m.id = next();
    m.tenant_id = next();
    m.company_id = next();
    m.channel = next();
    m.to = next();
    m.subject = next();
    m.body = next();
    m.status = next();
    m.profile_id = next();
    m.scheduled_at = next();
    m.sent_at = next();
    m.approved_by = next();
    m.error = next();
    m.unsubscribe_token = next();
    return m;
}

}  // namespace

std::optional<Message> find_message(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id) {
    SQLite::Statement q(db, std::string("SELECT ") + kMessageColumns +
                                " FROM messages WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    return read_message(q);
}

std::vector<Message> messages_in_status(SQLite::Database& db, const std::string& tenant_id,
                                        const std::string& status) {
    // The status is compared as exact text, so it must be spelled as it was stored.
    SQLite::Statement q(db, std::string("SELECT ") + kMessageColumns +
                                " FROM messages WHERE tenant_id = ? AND status = ? ORDER BY rowid");
    q.bind(1, tenant_id);
    q.bind(2, status);
    std::vector<Message> rows;
    while (q.executeStep()) rows.push_back(read_message(q));
    return rows;
}

void insert_message(SQLite::Database& db, const Message& m) {
    SQLite::Statement q(db, std::string("INSERT INTO messages (") + kMessageColumns +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int i = 1;
    // Fourteen members in the order of kMessageColumns, one for each placeholder; a new column
    // needs all three changed.
    for (const auto* value : {&m.id, &m.tenant_id, &m.company_id, &m.channel, &m.to, &m.subject,
                              &m.body, &m.status, &m.profile_id, &m.scheduled_at, &m.sent_at,
                              &m.approved_by, &m.error, &m.unsubscribe_token}) {
        q.bind(i++, *value);
    }
    q.exec();
}

void update_message(SQLite::Database& db, const Message& m) {
    SQLite::Statement q(db,
                        "UPDATE messages SET \"to\" = ?, subject = ?, body = ?, status = ?, "
                        "profile_id = ?, scheduled_at = ?, sent_at = ?, approved_by = ?, error = ? "
                        "WHERE id = ? AND tenant_id = ?");
    int i = 1;
    // The nine changed columns take positions 1 to 9, then id and tenant_id fill the WHERE clause
    // as 10 and 11. A message of another tenant is left untouched.
    for (const auto* value : {&m.to, &m.subject, &m.body, &m.status, &m.profile_id, &m.scheduled_at,
                              &m.sent_at, &m.approved_by, &m.error, &m.id, &m.tenant_id}) {
        q.bind(i++, *value);
    }
    q.exec();
}

}  // namespace kovanta::db
