#pragma once
// The tenant's circuit breaker: sending pauses by itself before a bad list or a broken account
// burns the sender's domain. It trips when `breakerBounceCount` of the last `breakerBounceWindow`
// e-mails sent since the last resume bounced permanently (refusals of the sender included), or
// when `breakerFailureStreak` sends in a row failed at login or connection. Limits live in the
// tenant's options (defaults 3, 20, 2; 0 turns a rule off). The pause is stored, so it outlasts
// restarts, and lasts until the user resumes. Everything writes through the caller's transaction
// and does not commit; any thread may call.
#include <optional>
#include <string>

#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"

namespace kovanta::breaker {

struct Limits {
    long long bounce_count = 3;
    long long bounce_window = 20;
    long long failure_streak = 2;
};
Limits limits_of(const db::Tenant& tenant);

struct Pause {
    std::string reason;
    std::string paused_at;  // database time format
};
std::optional<Pause> pause_of(SQLite::Database& db, const std::string& tenant_id);

// After one send: `failure` is empty for a success, else the stored failure text ("Kind: ...").
void record_send(db::UnitOfWork& uow, const db::Tenant& tenant,
                 const std::optional<std::string>& failure, LocalMoment now);
// After bounces were applied to the tenant's sent e-mails.
void check_bounces(db::UnitOfWork& uow, const std::string& tenant_id, LocalMoment now);
// Ends a pause (and the failure streak) for `user`; false when the tenant was not paused.
bool resume(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& user,
            LocalMoment now);

}  // namespace kovanta::breaker
