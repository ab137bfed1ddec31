/*
 * Renders a tenant's sending pause as one JSON value, either inside a document the caller is
 * writing or wrapped as a complete answer.
 */
#include "app/views/send_pause_view.hpp"

#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/views/column_writer.hpp"

namespace kovanta {

void send_pause_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id) {
    const auto pause = breaker::pause_of(db, tenant_id);
    if (!pause) {
        // send_pause_answer has already written the key, so a value must follow even without a
        // pause.
        w.Null();
        return;
    }
    w.StartObject();
    key(w, "reason");
    write_string(w, pause->reason);
    key(w, "pausedAt");
    write_string(w, pause->paused_at);
    w.EndObject();
}

std::string send_pause_answer(SQLite::Database& db, const std::string& tenant_id) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    key(w, "sendPause");
    send_pause_out(w, db, tenant_id);
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace kovanta
