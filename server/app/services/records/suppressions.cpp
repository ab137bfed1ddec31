/*
 * Maintains the tenant's do-not-contact entries. Adding one stores it first and then judges the
 * company of each queued message anew, stopping the messages that may no longer be sent. Both
 * operations log their activity without a company, as an entry belongs to the whole tenant.
 */
#include "app/services/records/suppressions.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/message.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/policy/contact_warnings.hpp"
#include "app/policy/domains.hpp"
#include "app/services/records/lookups.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

std::string add_suppression(Ctx& ctx, const std::string& kind, const std::string& value,
                            const std::string& reason) {
    const std::string trimmed = leadgen::trim(value);
    if (trimmed.empty()) throw ApiError(400, "対象を入力してください");
    // Addresses and domains are stored in lower case because the lookup for replies compares the
    // stored value exactly. Other kinds, such as company names, keep their case.
    const bool lower_case = kind == "メールアドレス" || kind == "ドメイン";
    const db::Suppression entry{
        new_id(), ctx.tenant.id, kind,         lower_case ? lower(trimmed) : trimmed,
        reason,   now_str(),     ctx.user.name};
    // Must come before the loop, so that company_warnings, reading through the same database
    // context, can take the new entry into account.
    db::insert_suppression(ctx.db.db(), entry);

    for (auto& m : db::messages_in_status(ctx.db.db(), ctx.tenant.id, "送信予約")) {
        const auto company = db::find_company(ctx.db.db(), ctx.tenant.id, m.company_id);
        // Messages whose company cannot be found are left as they are, like those that may still
        // be sent.
        if (!company || company_warnings(ctx.db, *company).can_send) continue;
        m.status = "送信停止";
        m.error = "配信停止リストに登録されたため";
        db::update_message(ctx.db.db(), m);
    }
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "配信停止",
                 kind + "「" + trimmed + "」を登録（" + reason + "）", ctx.user.name);
    return entry.id;
}

void remove_suppression(Ctx& ctx, const std::string& suppression_id) {
    // The entry is loaded first because the history names its kind and value, which the id alone
    // does not give.
    const auto entry = suppression_or_404(ctx, suppression_id);
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "警告解除",
                 entry.kind + "「" + entry.value + "」を配信停止リストから削除", ctx.user.name);
    db::delete_suppression(ctx.db.db(), ctx.tenant.id, entry.id);
}

}  // namespace kovanta
