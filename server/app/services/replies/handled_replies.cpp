/*
 * Keeps one row per applied reply, keyed by tenant and the reply's Message-ID. check_reply looks
 * here before it applies a reply and inserts the row in the same transaction as the reply's
 * effects, so the effects and the mark are committed together.
 */
#include "app/services/replies/handled_replies.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/stamps.hpp"

namespace kovanta::replies {

bool already_handled(SQLite::Database& db, const std::string& tenant_id,
                     const std::string& reply_message_id) {
    SQLite::Statement q(
        db, "SELECT 1 FROM handled_replies WHERE tenant_id = ? AND reply_message_id = ?");
    q.bind(1, tenant_id);
    q.bind(2, reply_message_id);
    return q.executeStep();
}

void record_handled(SQLite::Database& db, const std::string& tenant_id,
                    const std::string& reply_message_id) {
    SQLite::Statement q(db,
                        "INSERT INTO handled_replies (id, tenant_id, reply_message_id, handled_at) "
                        "VALUES (?, ?, ?, ?)");
    q.bind(1, new_id());
    q.bind(2, tenant_id);
    q.bind(3, reply_message_id);
    q.bind(4, now_str());
    q.exec();
}

}  // namespace kovanta::replies
