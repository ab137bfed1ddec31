/*
 * Runs the send pass: it first settles sends that were cut off, then gives each tenant with
 * approved messages one turn, in which at most one mail goes out. A turn checks pause, window,
 * interval, due mail and limits, then commits an attempt, sends, and commits the outcome. Between
 * those two commits the open attempt is the record that the mail may be on its way. The wait
 * between a tenant's mails is kept in next_send_, not in the database.
 */
#include "app/services/send_queue/send_queue.hpp"

#include <spdlog/spdlog.h>

#include <random>

#include "app/access/activity_log.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/message.hpp"
#include "app/policy/contact_warnings.hpp"
#include "app/policy/sending_rules.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/plain_message.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/services/send_queue/footer.hpp"
#include "app/services/send_queue/queue_store.hpp"
#include "app/services/send_queue/send_window.hpp"

namespace kovanta {

namespace {

// A missing or non-numeric rule counts as 0. For perHour and perDay that means no sending, since a
// count of 0 already reaches the limit.
long long rule(const nlohmann::json& rules, const char* name) {
    const auto it = rules.find(name);
    return it != rules.end() && it->is_number() ? it->get<long long>() : 0;
}

std::string midnight_stamp(LocalMoment now) {
    // The daily limit follows the calendar day: at 10:00 on the 16th it counts from 00:00 on the
    // 16th, not over the past 24 hours.
    return local_stamp(std::chrono::floor<std::chrono::days>(now));
}

// The final check: the company must still exist and be open to mail, the address not listed.
bool may_send(db::UnitOfWork& uow, const db::Message& message,
              const std::optional<db::Company>& company) {
    // Checked at send time because the company or the suppression list may have changed since the
    // message was approved.
    if (!company || !company_warnings(uow, *company).can_send) return false;
    return !is_suppressed_address(uow, message.tenant_id, message.to);
}

}  // namespace

long long draw_uniform_seconds(long long lo, long long hi) {
    // One generator, seeded at the first call and reused. `lo` must not exceed `hi`, which the
    // distribution requires.
    static std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_int_distribution<long long>(lo, hi)(generator);
}

SendQueue::SendQueue(SendQueueOptions options) : options_(std::move(options)) {
    if (!options_.draw_seconds) options_.draw_seconds = draw_uniform_seconds;
}

std::optional<LocalMoment> SendQueue::next_send(const std::string& tenant_id) const {
    const auto it = next_send_.find(tenant_id);
    // No entry means this queue has not yet tried a send for the tenant, so there is nothing to
    // wait for.
    if (it == next_send_.end()) return std::nullopt;
    return it->second;
}

bool SendQueue::process_tenant(db::UnitOfWork& uow, const std::string& tenant_id,
                               std::optional<LocalMoment> given_now) {
    const LocalMoment now = given_now.value_or(local_now());
    auto& db = uow.db();
    const auto tenant = db::find_tenant(db, tenant_id);
    if (!tenant) return false;
    if (breaker::pause_of(db, tenant_id)) return false;
    const auto rules = rules_of(*tenant);
    if (!in_window(rules, now)) return false;
    // A turn exactly at the drawn moment may send.
    if (const auto next = next_send(tenant_id); next && *next > now) return false;
    // The due message is looked for before the limits are counted: each alone ends the turn, and
    // most turns find nothing due.
    const auto due = send_store::next_due(db, tenant_id, local_stamp(now));
    if (!due) return false;
    // Counts the past 60 minutes, not the clock hour. With perHour 10, nine sent lets this one go
    // and ten ends the turn.
    if (send_store::sent_since(db, tenant_id, local_stamp(now - std::chrono::hours(1))) >=
        rule(rules, "perHour")) {
        return false;
    }
    if (send_store::sent_since(db, tenant_id, midnight_stamp(now)) >= rule(rules, "perDay")) {
        return false;
    }
    const auto message = db::find_message(db, tenant_id, *due);
    if (!message) return false;
    const auto company = db::find_company(db, tenant_id, message->company_id);
    const std::optional<std::string> company_id =
        company ? std::optional(company->id) : std::nullopt;

    if (!may_send(uow, *message, company)) {
        // The new status takes the message out of 送信予約, so next_due does not return it again. No
        // mail went out, so neither the interval nor the breaker is touched.
        send_store::set_outcome(db, message->id, "送信停止", message->sent_at, kSendStoppedError);
        log_activity(uow, tenant_id, company_id, "配信停止",
                     message->to + " への送信を中止（配信停止・お断り）", kSystemUser);
        uow.commit();
        return false;
    }

    const auto body = body_with_footer(message->body, *tenant);
    std::optional<std::string> failure;
    // A dry run skips the attempt and the network, but then goes on like a success: the message
    // becomes 送信済み, counts toward the limits and starts the interval.
    if (options_.dry_run) {
        spdlog::info("[DRY RUN] メール送信をスキップ: to={} subject={}", message->to,
                     message->subject);
    } else {
        // Stored with the attempt, so even a send that a crash interrupts can be traced by replies.
        const auto rfc_message_id = mail::new_message_id();
        send_store::begin_attempt(uow.db(), {message->id, tenant_id}, local_stamp(now));
        send_store::set_rfc_message_id(uow.db(), message->id, rfc_message_id);
        // Has to come before the send. If the process dies during the transfer, the stored attempt
        // lets finish_interrupted_sends find the message; the sender also expects nothing pending
        // in `uow`.
        uow.commit();
        try {
            options_.sender(uow, *tenant, message->to, message->subject, body, rfc_message_id);
        } catch (const std::exception& e) {
            // The exception ends here as text, so a failed send still gets its outcome, log entry,
            // breaker update and interval.
            failure = mail::describe_failure(e);
            spdlog::warn("メール送信失敗: {} {}", message->id, *failure);
        }
        // Stays uncommitted until the outcome is written, so both take effect in the one commit at
        // the end. A crash before that leaves the attempt open.
        send_store::end_attempt(uow.db(), message->id);
    }

    if (failure) {
        // Keeping the old sent_at means a failed send does not take a place under perHour or
        // perDay.
        send_store::set_outcome(uow.db(), message->id, "失敗", message->sent_at, *failure);
        log_activity(uow, tenant_id, company_id, "メール送信",
                     message->to + " への送信に失敗: " + *failure, kSystemUser);
    } else {
        const auto sent_at = local_stamp(now);
        send_store::set_outcome(uow.db(), message->id, "送信済み", sent_at, "");
        if (company_id) send_store::mark_contacted(uow.db(), *company_id, sent_at);
        log_activity(
            uow, tenant_id, company_id, "メール送信",
            message->to + " へ送信" + (options_.dry_run ? "（テストモード: 実際には未送信）" : ""),
            kSystemUser);
    }
    // Called for successes as well, since they are what ends a failure streak.
    breaker::record_send(uow, *tenant, failure, now);
    const long long lo = rule(rules, "minIntervalSec");
    // A maximum below the minimum is raised to it: 60 and 0 give a draw from 60 to 60.
    const long long hi = std::max(lo, rule(rules, "maxIntervalSec"));
    next_send_[tenant_id] = now + std::chrono::seconds(options_.draw_seconds(lo, hi));
    uow.commit();
    return true;
}

void SendQueue::finish_interrupted_sends(db::UnitOfWork& uow) {
    auto& db = uow.db();
    for (const auto& attempt : send_store::open_attempts(db)) {
        // Closed whatever the message's state, even if it was deleted, so the same attempt does
        // not come up in each pass.
        send_store::end_attempt(db, attempt.message_id);
        const auto message = db::find_message(db, attempt.tenant_id, attempt.message_id);
        // Whatever the user did to the message while it was on the wire (withdrew the approval,
        // or a new entry on the list stopped it), it may have arrived: it must never go again.
        if (!message || message->status == "送信済み" || message->status == "失敗") continue;
        send_store::set_outcome(db, message->id, "失敗", message->sent_at, kInterruptedSendError);
        // The company may be gone by now; the entry is then logged without one.
        const bool company_exists =
            db::find_company(db, attempt.tenant_id, message->company_id).has_value();
        log_activity(
            uow, attempt.tenant_id,
            company_exists ? std::optional(message->company_id) : std::nullopt, "メール送信",
            message->to + " への送信が中断されました（送信済みフォルダを確認してください）",
            kSystemUser);
        spdlog::warn("中断された送信を失敗にしました: {}", message->id);
    }
    uow.commit();
}

void SendQueue::process_send_queue(db::UnitOfWork& uow, std::optional<LocalMoment> now) {
    // Must run before the tenants' turns: an interrupted message can still be in 送信予約, and
    // next_due would pick it and send it a second time.
    finish_interrupted_sends(uow);
    const auto tenants = send_store::tenants_with_approved(uow.db());
    uow.commit();
    for (const auto& tenant_id : tenants) process_tenant(uow, tenant_id, now);
}

}  // namespace kovanta
