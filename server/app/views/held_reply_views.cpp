/*
 * Streams the tenant's held replies from one query straight into the writer as a JSON array;
 * without rows it is [].
 */
#include "app/views/held_reply_views.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/views/column_writer.hpp"

namespace kovanta {

void held_replies_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id) {
    // Key i names column i of the SELECT below, so both lists and the loop's 9 must change
    // together.
    static const char* const kHeldReplyKeys[] = {"id",      "companyId",  "messageId",
                                                 "address", "from",       "subject",
                                                 "text",    "receivedAt", "modelReason"};
    SQLite::Statement q(db,
                        "SELECT id, company_id, message_id, address, from_address, subject, text, "
                        "received_at, model_reason FROM held_replies WHERE tenant_id = ? "
                        "ORDER BY received_at DESC, rowid DESC");
    q.bind(1, tenant_id);
    w.StartArray();
    while (q.executeStep()) {
        w.StartObject();
        for (int i = 0; i < 9; ++i) {
            key(w, kHeldReplyKeys[i]);
            // A null column becomes "", so each object carries all nine keys.
            put_text(w, q.getColumn(i));
        }
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace kovanta
