/*
 * Writes a tenant's recent reply count as a JSON object, using one start stamp for both the query
 * and the reported "since".
 */
#include "app/views/reply_stats.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/views/column_writer.hpp"

namespace kovanta {

void reply_stats_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
                     Clock::time_point now) {
    const std::string since = format_stamp(now - std::chrono::hours(24 * kNewReplyDays));
    SQLite::Statement q(
        db, "SELECT count(*) FROM activities WHERE tenant_id = ? AND type = ? AND at >= ?");
    q.bind(1, tenant_id);
    q.bind(2, "返信");  // the type of a reply that did not ask to stop (services/replies)
    q.bind(3, since);
    // An aggregate without GROUP BY gives exactly one row, so a tenant without replies gets 0.
    q.executeStep();
    w.StartObject();
    key(w, "days");
    w.Int(kNewReplyDays);
    key(w, "since");
    write_string(w, since);
    key(w, "count");
    w.Int64(q.getColumn(0).getInt64());
    w.EndObject();
}

}  // namespace kovanta
