/*
 * Reads and writes one tenant's breaker row and counts that tenant's recent bounces. Nothing here
 * commits, so a load, the caller's decision and the following save stand or fall together in the
 * caller's transaction.
 */
#include "app/services/send_queue/breaker_store.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::breaker_store {

State load(SQLite::Database& db, const std::string& tenant_id) {
    SQLite::Statement q(db,
                        "SELECT failure_streak, paused_at, reason, resumed_at FROM send_breakers "
                        "WHERE tenant_id = ?");
    q.bind(1, tenant_id);
    // A tenant without a row yet gets the default State: streak 0 and not paused.
    if (!q.executeStep()) return {};
    return {q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString(),
            q.getColumn(3).getString()};
}

void save(SQLite::Database& db, const std::string& tenant_id, const State& state) {
    // The tenant id fills both id and tenant_id, so a second save conflicts on id and updates the
    // same row. The update replaces all four state fields, so callers load first and change what
    // they need.
    SQLite::Statement q(
        db,
        "INSERT INTO send_breakers (id, tenant_id, failure_streak, paused_at, "
        "reason, resumed_at) VALUES (?1, ?1, ?2, ?3, ?4, ?5) ON CONFLICT (id) DO "
        "UPDATE SET failure_streak = ?2, paused_at = ?3, reason = ?4, resumed_at = ?5");
    q.bind(1, tenant_id);
    q.bind(2, static_cast<int64_t>(state.failure_streak));
    q.bind(3, state.paused_at);
    q.bind(4, state.reason);
    q.bind(5, state.resumed_at);
    q.exec();
}

long long recent_bounces(SQLite::Database& db, const std::string& tenant_id,
                         const std::string& since, long long window) {
    // The limit is applied before the status filter. Filtering inside would find the last bounces
    // however old they are, instead of the bounces among the last sends.
    SQLite::Statement q(db,
                        "SELECT COUNT(*) FROM (SELECT status FROM messages WHERE tenant_id = ? AND "
                        "channel = 'email' AND sent_at != '' AND sent_at >= ? "
                        "ORDER BY sent_at DESC LIMIT ?) WHERE status = '失敗'");
    q.bind(1, tenant_id);
    q.bind(2, since);
    q.bind(3, static_cast<int64_t>(window));
    q.executeStep();
    return q.getColumn(0).getInt64();
}

}  // namespace kovanta::breaker_store
