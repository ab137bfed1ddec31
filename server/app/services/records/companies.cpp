#include "app/services/records/companies.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/records/lookups.hpp"

namespace kovanta {

bool is_company_status(const std::string& status) {
    for (const char* s : kCompanyStatuses) {
        if (status == s) return true;
    }
    return false;
}

void patch_company(Ctx& ctx, const std::string& company_id, const CompanyPatch& patch) {
    auto c = company_or_404(ctx, company_id);
    const auto& tenant = ctx.tenant.id;
    const auto& user = ctx.user.name;
    if (patch.status && *patch.status != c.status) {
        if (!is_company_status(*patch.status)) throw ApiError(400, "不正なステータスです");
        log_activity(ctx.db, tenant, c.id, "ステータス変更", c.status + " → " + *patch.status, user);
        c.status = *patch.status;
    }
    if (patch.owner && *patch.owner != c.owner) {
        const std::string shown = patch.owner->empty() ? "未割当" : *patch.owner;
        log_activity(ctx.db, tenant, c.id, "担当変更", "担当者を " + shown + " に変更", user);
        c.owner = *patch.owner;
    }
    if (patch.tags) c.tags = *patch.tags;
    if (patch.clear_sales_refusal && !c.sales_refusal.empty()) {
        if (patch.reason.empty()) throw ApiError(400, "警告を解除する理由を入力してください");
        log_activity(ctx.db, tenant, c.id, "警告解除",
                     "営業お断り表記の警告を解除（理由: " + patch.reason + "）", user);
        c.sales_refusal.clear();
    }
    if (patch.unsubscribed && *patch.unsubscribed != c.unsubscribed) {
        c.unsubscribed = *patch.unsubscribed;
        if (c.unsubscribed) {
            db::insert_suppression(ctx.db.db(),
                                   {new_id(), tenant, "企業", c.name, "手動登録", now_str(), user});
            log_activity(ctx.db, tenant, c.id, "配信停止", "企業を配信停止に登録", user);
        }
    }
    db::update_company(ctx.db.db(), c);
}

int bulk_update(Ctx& ctx, const std::vector<std::string>& ids,
                const std::optional<std::string>& status, const std::optional<std::string>& owner) {
    int count = 0;
    for (const auto& id : ids) {
        auto c = company_or_404(ctx, id);
        if (status && !status->empty() && is_company_status(*status) && *status != c.status) {
            log_activity(ctx.db, ctx.tenant.id, c.id, "ステータス変更",
                         c.status + " → " + *status + "（一括変更）", ctx.user.name);
            c.status = *status;
        }
        if (owner && *owner != c.owner) {
            log_activity(ctx.db, ctx.tenant.id, c.id, "担当変更",
                         "担当者を " + *owner + " に変更（一括）", ctx.user.name);
            c.owner = *owner;
        }
        db::update_company(ctx.db.db(), c);
        ++count;
    }
    return count;
}

}  // namespace kovanta
