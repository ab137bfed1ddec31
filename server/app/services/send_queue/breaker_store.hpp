#pragma once
// The stored state of each tenant's circuit breaker (table send_breakers, one row per tenant
// once it has one), through the caller's transaction.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace kovanta::breaker_store {

struct State {
    long long failure_streak = 0;
    std::string paused_at;  // empty while sending runs
    std::string reason;
    std::string resumed_at;  // bounces of e-mails sent before it no longer count
};

State load(SQLite::Database& db, const std::string& tenant_id);
void save(SQLite::Database& db, const std::string& tenant_id, const State& state);

// Of the tenant's last `window` e-mails sent at or after `since`, how many bounced (a sent
// e-mail becomes 失敗 only through a bounce).
long long recent_bounces(SQLite::Database& db, const std::string& tenant_id,
                         const std::string& since, long long window);

}  // namespace kovanta::breaker_store
