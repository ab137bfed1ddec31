/*
 * Moves outreach messages from one status to the next, refusing with 409 when the current status
 * does not allow the step. Approval queues a draft e-mail as 送信予約, cancelling makes it a draft
 * again, and a failed e-mail can be queued once more. A form text goes straight from draft to
 * sent, because it was sent by hand. Queuing only sets the status and the planned time. Each step
 * stores the message and then logs an activity under its company.
 */
#include "app/services/records/messages.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/policy/contact_warnings.hpp"
#include "app/policy/reply_holds.hpp"
#include "app/policy/resend_rules.hpp"
#include "app/services/records/lookups.hpp"

namespace kovanta {

namespace {

constexpr const char* kDraft = "下書き";
constexpr const char* kScheduled = "送信予約";
constexpr const char* kSent = "送信済み";
constexpr const char* kFailed = "失敗";
constexpr const char* kBlocked = "営業お断り表記または配信停止のため送信できません";

// Refuses when the company's warnings forbid sending. record_form_sent goes on to update the
// returned company; the other callers use the call purely as a check.
db::Company sendable_company(Ctx& ctx, const db::Message& message) {
    const auto company = company_or_404(ctx, message.company_id);
    if (!company_warnings(ctx.db, company).can_send) throw ApiError(409, kBlocked);
    return company;
}

}  // namespace

void edit_message(Ctx& ctx, const std::string& message_id, const std::string& subject,
                  const std::string& body) {
    auto m = message_or_404(ctx, message_id);
    // A queued text cannot change after its approval: it has to be cancelled first, which makes it
    // a draft that needs approving again.
    if (m.status != kDraft) throw ApiError(409, "下書き以外は編集できません");
    m.subject = subject;
    m.body = body;
    db::update_message(ctx.db.db(), m);
    log_activity(ctx.db, ctx.tenant.id, m.company_id, "メモ",
                 std::string(m.channel == "email" ? "メール" : "フォーム") + "の文面を編集",
                 ctx.user.name);
}

void approve_message(Ctx& ctx, const std::string& message_id, const std::string& scheduled_at) {
    auto m = message_or_404(ctx, message_id);
    if (m.channel != "email" || m.status != kDraft) {
        throw ApiError(409, "承認できるのは下書きのメールのみです");
    }
    // Checked at approval time, since the company may have been marked as not to be contacted
    // after the draft was written.
    sendable_company(ctx, m);
    // Comes on top of the company check: the company may be open to contact while this one address
    // is held because of a reply.
    if (is_held_address(ctx.db, ctx.tenant.id, m.to)) throw ApiError(409, kHeldForReply);
    m.status = kScheduled;
    m.approved_by = ctx.user.name;
    // An empty time is replaced by the current stamp before storing, so the message and the
    // activity both carry a real time.
    m.scheduled_at = scheduled_at.empty() ? now_str() : scheduled_at;
    db::update_message(ctx.db.db(), m);
    log_activity(ctx.db, ctx.tenant.id, m.company_id, "メール承認",
                 "「" + m.subject + "」を承認（送信予定 " + month_day_time(m.scheduled_at) + "）",
                 ctx.user.name);
}

void resend_message(Ctx& ctx, const std::string& message_id, const std::string& scheduled_at) {
    auto m = message_or_404(ctx, message_id);
    // may_resend judges by the stored error text, so the error must stay on the message until this
    // test has passed.
    if (m.channel != "email" || m.status != kFailed || !may_resend(m.error)) {
        throw ApiError(409, "再送できるのは、接続や設定の問題で送れなかったメールのみです");
    }
    sendable_company(ctx, m);
    // The address may have been listed since the first approval, so it is checked in addition to
    // the company.
    if (is_suppressed_address(ctx.db, ctx.tenant.id, m.to)) throw ApiError(409, kBlocked);
    // Back in the queue like any approved mail: the window, the limits and the final check apply.
    m.status = kScheduled;
    m.approved_by = ctx.user.name;
    m.scheduled_at = scheduled_at.empty() ? now_str() : scheduled_at;
    // Without this the queued message would still show the reason of its earlier failure.
    m.error.clear();
    db::update_message(ctx.db.db(), m);
    log_activity(
        ctx.db, ctx.tenant.id, m.company_id, "メール承認",
        "「" + m.subject + "」の再送を承認（送信予定 " + month_day_time(m.scheduled_at) + "）",
        ctx.user.name);
}

void cancel_message(Ctx& ctx, const std::string& message_id) {
    auto m = message_or_404(ctx, message_id);
    if (m.status != kScheduled) throw ApiError(409, "送信予約のメールのみ取り消せます");
    m.status = kDraft;
    // A draft has no planned time; the next approval sets a new one.
    m.scheduled_at.clear();
    db::update_message(ctx.db.db(), m);
    log_activity(ctx.db, ctx.tenant.id, m.company_id, "メモ", "送信予約を取り消し", ctx.user.name);
}

void record_form_sent(Ctx& ctx, const std::string& message_id) {
    auto m = message_or_404(ctx, message_id);
    // Requiring a draft also prevents recording the same form twice: the second call finds 送信済み
    // and gets 409.
    if (m.channel != "form" || m.status != kDraft) {
        throw ApiError(409, "未送信のフォーム文のみ記録できます");
    }
    auto company = sendable_company(ctx, m);
    // One stamp serves both the message and the company, so the sending time and the last contact
    // agree.
    const std::string now = now_str();
    m.status = kSent;
    m.sent_at = now;
    m.approved_by = ctx.user.name;
    db::update_message(ctx.db.db(), m);
    company.last_contact_at = now;
    // Only an untouched company moves on; one that is already further along keeps its status.
    if (company.status == "未着手") company.status = "アプローチ中";
    db::update_company(ctx.db.db(), company);
    log_activity(ctx.db, ctx.tenant.id, m.company_id, "フォーム送信",
                 "問い合わせフォームから送信: " + m.to, ctx.user.name);
}

}  // namespace kovanta
