/*
 * Holds the SQL with which the send pass finds due mail, counts what already left, stores outcomes
 * and keeps track of sends in progress. An attempt row is opened before the network send and
 * deleted with the outcome, so a row still there later marks an interrupted send. Times are
 * compared as text, which works because the stamps run from year to minute at fixed width. Nothing
 * here commits.
 */
#include "app/services/send_queue/queue_store.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/policy/reply_holds.hpp"

namespace kovanta::send_store {

std::vector<std::string> tenants_with_approved(SQLite::Database& db) {
    // EXISTS lists a tenant once however many messages it has waiting.
    SQLite::Statement q(db,
                        "SELECT id FROM tenants t WHERE EXISTS (SELECT 1 FROM messages m "
                        "WHERE m.tenant_id = t.id AND m.status = '送信予約') ORDER BY id");
    std::vector<std::string> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getString());
    return ids;
}

long long sent_since(SQLite::Database& db, const std::string& tenant_id, const std::string& since) {
    // A message that never left has an empty sent_at, which sorts before any stamp and so drops
    // out of the count.
    SQLite::Statement q(
        db,
        "SELECT COUNT(*) FROM messages WHERE tenant_id = ? AND status IN ('送信済み', "
        "'失敗') AND channel = 'email' AND sent_at >= ?");
    q.bind(1, tenant_id);
    q.bind(2, since);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

std::optional<std::string> next_due(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& now) {
    // The hold condition is pasted into the SQL as text. It can refer to columns of messages, but
    // a placeholder in it would stay unbound, as just the two values below are bound.
    SQLite::Statement q(db,
                        "SELECT id FROM messages WHERE tenant_id = ? AND status = '送信予約' "
                        "AND channel = 'email' AND scheduled_at <= ? AND " +
                            std::string(kNotHeldCondition) + " ORDER BY scheduled_at LIMIT 1");
    q.bind(1, tenant_id);
    q.bind(2, now);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

void set_outcome(SQLite::Database& db, const std::string& message_id, const std::string& status,
                 const std::string& sent_at, const std::string& error) {
    // sent_at is overwritten too, so a caller whose mail did not go out has to pass the message's
    // existing value.
    SQLite::Statement q(db, "UPDATE messages SET status = ?, sent_at = ?, error = ? WHERE id = ?");
    q.bind(1, status);
    q.bind(2, sent_at);
    q.bind(3, error);
    q.bind(4, message_id);
    q.exec();
}

void mark_contacted(SQLite::Database& db, const std::string& company_id, const std::string& at) {
    // The contact time moves on each call, while a status other than 未着手 is kept, so a later mail
    // does not set a company back.
    SQLite::Statement q(db,
                        "UPDATE companies SET last_contact_at = ?, status = CASE WHEN status = "
                        "'未着手' THEN 'アプローチ中' ELSE status END WHERE id = ?");
    q.bind(1, at);
    q.bind(2, company_id);
    q.exec();
}

void set_rfc_message_id(SQLite::Database& db, const std::string& message_id,
                        const std::string& rfc_message_id) {
    SQLite::Statement q(db, "UPDATE messages SET rfc_message_id = ? WHERE id = ?");
    q.bind(1, rfc_message_id);
    q.bind(2, message_id);
    q.exec();
}

void begin_attempt(SQLite::Database& db, const Attempt& attempt, const std::string& at) {
    // The attempt is stored under the message's own id, which is how end_attempt finds it again.
    SQLite::Statement q(db,
                        "INSERT INTO send_attempts (id, tenant_id, started_at) VALUES (?, ?, ?)");
    q.bind(1, attempt.message_id);
    q.bind(2, attempt.tenant_id);
    q.bind(3, at);
    q.exec();
}

void end_attempt(SQLite::Database& db, const std::string& message_id) {
    SQLite::Statement q(db, "DELETE FROM send_attempts WHERE id = ?");
    q.bind(1, message_id);
    q.exec();
}

std::vector<Attempt> open_attempts(SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT id, tenant_id FROM send_attempts ORDER BY started_at");
    // Read to the end before returning, so the caller can delete attempts while going through the
    // result.
    std::vector<Attempt> attempts;
    while (q.executeStep()) {
        attempts.push_back({q.getColumn(0).getString(), q.getColumn(1).getString()});
    }
    return attempts;
}

}  // namespace kovanta::send_store
