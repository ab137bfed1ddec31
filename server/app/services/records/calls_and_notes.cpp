/*
 * Records a telephone call or a free note against a company of the current tenant. log_call loads
 * the company once, writes the call row, gathers the call's effects on the company in that copy
 * and stores it with one update at the end. add_note needs the company only to exist and leaves a
 * single activity.
 */
#include "app/services/records/calls_and_notes.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/call_log.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "app/services/records/lookups.hpp"

namespace kovanta {

std::string log_call(Ctx& ctx, const std::string& company_id, const CallIn& call) {
    auto c = company_or_404(ctx, company_id);
    const auto& tenant = ctx.tenant.id;
    const auto& user = ctx.user.name;
    // The number given with the call wins, then the company's first listed one. With neither it
    // stays empty and the call is still logged.
    const std::string number = !call.phone.empty() ? call.phone
                               : !c.phones.empty() ? c.phones.front()
                                                   : std::string();
    const std::string now = now_str();
    db::CallLog row{new_id(), tenant,      c.id,      now,         user,
                    number,   call.result, call.note, call.next_at};
    db::insert_call_log(ctx.db.db(), row);

    std::string detail = number + " → " + call.result;
    if (!call.next_at.empty()) detail += "。次回 " + month_day_time(call.next_at);
    if (!call.note.empty()) detail += "（" + call.note + "）";
    log_activity(ctx.db, tenant, c.id, "架電", detail, user);

    // Both tests run before anything is logged, so a first call that wins an appointment goes from
    // 未着手 to 商談中 with one activity, not two.
    std::string status = c.status;
    if (status == "未着手") status = "アプローチ中";
    if (call.result == "アポ獲得") status = "商談中";
    if (status != c.status) {
        log_activity(ctx.db, tenant, c.id, "ステータス変更", c.status + " → " + status, user);
        c.status = status;
    }
    // rfind from position 0 matches only at the start, so any result beginning with "NG" counts.
    // The company is flagged even when there is no number to suppress.
    if (call.result.rfind("NG", 0) == 0) {
        c.call_ng = true;
        if (!number.empty()) {
            db::insert_suppression(ctx.db.db(),
                                   {new_id(), tenant, "電話番号", number, "架電NG", now, user});
        }
    }
    // An empty next_at clears a call planned earlier.
    c.next_call_at = call.next_at;
    c.last_contact_at = now;
    db::update_company(ctx.db.db(), c);
    return row.id;
}

std::string add_note(Ctx& ctx, const std::string& company_id, const std::string& detail) {
    const auto c = company_or_404(ctx, company_id);
    return log_activity(ctx.db, ctx.tenant.id, c.id, "メモ", detail, ctx.user.name).id;
}

}  // namespace kovanta
