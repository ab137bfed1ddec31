/*
 * Decides when a tenant's sending stops and starts again. record_send follows the streak of login
 * and connection failures, and check_bounces counts bounces among recent sends; either one calls
 * trip, which stores the pause and logs it. pause_of reports that stored pause and resume clears
 * it. All state lives in the breaker row, which is loaded anew on each call, and the caller has to
 * commit for a change to last.
 */
#include "app/services/send_queue/circuit_breaker.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <string_view>

#include "app/access/activity_log.hpp"
#include "app/services/send_queue/breaker_store.hpp"

namespace kovanta::breaker {

namespace {

// Falls back when the options are no object, the key is absent or the value is no integer, so "3"
// or 3.5 gives the default. Zero and negative integers pass through, and the callers treat them as
// a rule turned off.
long long option(const db::Tenant& tenant, const char* name, long long fallback) {
    if (!tenant.options.is_object()) return fallback;
    const auto it = tenant.options.find(name);
    return it != tenant.options.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

// Failures that say the account or the way to its server is broken, so the next send fails too.
bool is_login_or_connection(std::string_view failure) {
    static constexpr std::array<std::string_view, 10> kKinds = {"AuthenticationError",
                                                                "AuthenticationUnavailableError",
                                                                "ConnectionError",
                                                                "ConnectionRefusedError",
                                                                "HostNotFoundError",
                                                                "TimeoutError",
                                                                "TLSError",
                                                                "CertificateError",
                                                                "StartTLSUnavailableError",
                                                                "OAuthError"};
    // The kind is the text before the first colon and must match whole: "TimeoutError: ..." gives
    // "TimeoutError". Without a colon find returns npos, and substr then keeps the entire text.
    const auto kind = failure.substr(0, failure.find(':'));
    for (const auto k : kKinds) {
        if (kind == k) return true;
    }
    return false;
}

// Takes the state by value and sets only the pause fields, so the streak and resumed_at the caller
// loaded are saved unchanged. The row and the activity entry belong to the caller's transaction;
// the spdlog line is written at once, even if that transaction is later rolled back.
void trip(db::UnitOfWork& uow, const std::string& tenant_id, breaker_store::State state,
          const std::string& reason, LocalMoment now) {
    state.paused_at = local_stamp(now);
    state.reason = reason;
    breaker_store::save(uow.db(), tenant_id, state);
    log_activity(uow, tenant_id, std::nullopt, "メール送信", "送信を一時停止しました: " + reason,
                 kSystemUser);
    spdlog::warn("送信を一時停止: tenant={} {}", tenant_id, reason);
}

}  // namespace

Limits limits_of(const db::Tenant& tenant) {
    const Limits defaults;
    return {option(tenant, "breakerBounceCount", defaults.bounce_count),
            option(tenant, "breakerBounceWindow", defaults.bounce_window),
            option(tenant, "breakerFailureStreak", defaults.failure_streak)};
}

std::optional<Pause> pause_of(SQLite::Database& db, const std::string& tenant_id) {
    auto state = breaker_store::load(db, tenant_id);
    if (state.paused_at.empty()) return std::nullopt;
    return Pause{std::move(state.reason), std::move(state.paused_at)};
}

void record_send(db::UnitOfWork& uow, const db::Tenant& tenant,
                 const std::optional<std::string>& failure, LocalMoment now) {
    auto state = breaker_store::load(uow.db(), tenant.id);
    // With the limit at 2, a first timeout stores 1 and a second makes 2 and trips. A success or
    // another kind of failure in between sets it back to 0.
    const long long streak =
        failure && is_login_or_connection(*failure) ? state.failure_streak + 1 : 0;
    if (streak == state.failure_streak) return;  // most sends: a success after a success
    state.failure_streak = streak;
    const long long limit = limits_of(tenant).failure_streak;
    // A positive limit that is reached means the streak is at least 1, so `failure` holds a value
    // and may be dereferenced below. A tenant already paused keeps its first reason and time; only
    // the new streak is saved.
    if (limit > 0 && streak >= limit && state.paused_at.empty()) {
        trip(uow, tenant.id, state,
             std::to_string(streak) +
                 "回続けて送信用メールサーバーへのログインまたは接続に失敗しました（" + *failure +
                 "）",
             now);
        return;
    }
    breaker_store::save(uow.db(), tenant.id, state);
}

void check_bounces(db::UnitOfWork& uow, const std::string& tenant_id, LocalMoment now) {
    const auto tenant = db::find_tenant(uow.db(), tenant_id);
    if (!tenant) return;
    const auto limits = limits_of(*tenant);
    if (limits.bounce_count <= 0 || limits.bounce_window <= 0) return;
    auto state = breaker_store::load(uow.db(), tenant_id);
    // An existing pause stays as it is, so repeated checks neither replace its reason nor log it
    // again.
    if (!state.paused_at.empty()) return;
    const long long bounced =
        breaker_store::recent_bounces(uow.db(), tenant_id, state.resumed_at, limits.bounce_window);
    if (bounced < limits.bounce_count) return;
    trip(uow, tenant_id, state,
         "直近の送信（最大" + std::to_string(limits.bounce_window) + "通）のうち" +
             std::to_string(bounced) + "通が返送されました（宛先不明や送信元の拒否）",
         now);
}

bool resume(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& user,
            LocalMoment now) {
    auto state = breaker_store::load(uow.db(), tenant_id);
    if (state.paused_at.empty()) return false;
    // Setting resumed_at is what makes the resume last: check_bounces counts from there. Without
    // it the same old bounces would trip the breaker at the next check.
    state = {0, "", "", local_stamp(now)};
    breaker_store::save(uow.db(), tenant_id, state);
    log_activity(uow, tenant_id, std::nullopt, "メール送信", "送信を再開しました", user);
    return true;
}

}  // namespace kovanta::breaker
