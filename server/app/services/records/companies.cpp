/*
 * Changes company records one at a time or in bulk and keeps a history of status and owner
 * changes. patch_company edits a loaded copy field by field and stores it once at the end.
 * bulk_update compares the wanted values with a map of current assignments, collects what differs
 * and writes it in sets. In both, a status or owner equal to the current one causes neither a
 * change nor an activity.
 */
#include "app/services/records/companies.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/company_bulk.hpp"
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

// A later check can throw after earlier fields have logged their activities: a new status sent
// together with a warning cleared without a reason has its activity inserted before the 400. The
// caller must therefore not commit after an exception.
void patch_company(Ctx& ctx, const std::string& company_id, const CompanyPatch& patch) {
    auto c = company_or_404(ctx, company_id);
    const auto& tenant = ctx.tenant.id;
    const auto& user = ctx.user.name;
    // Only a status that differs is validated, so sending back the current one always passes.
    if (patch.status && *patch.status != c.status) {
        if (!is_company_status(*patch.status)) throw ApiError(400, "不正なステータスです");
        log_activity(ctx.db, tenant, c.id, "ステータス変更", c.status + " → " + *patch.status,
                     user);
        c.status = *patch.status;
    }
    // An empty owner means unassigned. It is stored empty, and only the history shows it as 未割当.
    if (patch.owner && *patch.owner != c.owner) {
        const std::string shown = patch.owner->empty() ? "未割当" : *patch.owner;
        log_activity(ctx.db, tenant, c.id, "担当変更", "担当者を " + shown + " に変更", user);
        c.owner = *patch.owner;
    }
    // The given list replaces the old one whole, so an empty list removes all tags. No activity is
    // written for it.
    if (patch.tags) c.tags = *patch.tags;
    // A reason is demanded only while there is a warning to clear; otherwise the request is
    // ignored.
    if (patch.clear_sales_refusal && !c.sales_refusal.empty()) {
        if (patch.reason.empty()) throw ApiError(400, "警告を解除する理由を入力してください");
        log_activity(ctx.db, tenant, c.id, "警告解除",
                     "営業お断り表記の警告を解除（理由: " + patch.reason + "）", user);
        c.sales_refusal.clear();
    }
    // Switching the flag on also lists the company by name as a suppression. Switching it off
    // changes just the flag.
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
    // Set-based: one read of every named company, one UPDATE per changed column and one prepared
    // insert for all activities, so ten thousand companies cost a few statements, not thirty
    // thousand. Activities keep the order of the ids, each company's status before its owner.
    auto current = db::find_company_assignments(ctx.db.db(), ctx.tenant.id, ids);
    // All ids are checked before the first write, so an unknown one ends the call with nothing
    // changed.
    for (const auto& id : ids) {
        if (!current.contains(id)) throw ApiError(404, "企業が見つかりません");
    }
    // An empty or unknown status is ignored here instead of being rejected as in patch_company,
    // and the owner is still applied.
    const bool set_status = status && !status->empty() && is_company_status(*status);
    std::vector<std::string> status_changed, owner_changed;
    std::vector<db::Activity> activities;
    for (const auto& id : ids) {
        auto& c = current.at(id);  // an id given twice sees its first change, as one by one would
        if (set_status && *status != c.status) {
            activities.push_back(new_activity(ctx.tenant.id, id, "ステータス変更",
                                              c.status + " → " + *status + "（一括変更）",
                                              ctx.user.name));
            c.status = *status;
            status_changed.push_back(id);
        }
        if (owner && *owner != c.owner) {
            activities.push_back(new_activity(ctx.tenant.id, id, "担当変更",
                                              "担当者を " + *owner + " に変更（一括）",
                                              ctx.user.name));
            c.owner = *owner;
            owner_changed.push_back(id);
        }
    }
    if (set_status) db::set_company_status(ctx.db.db(), ctx.tenant.id, status_changed, *status);
    if (owner) db::set_company_owner(ctx.db.db(), ctx.tenant.id, owner_changed, *owner);
    db::insert_activities(ctx.db.db(), activities);
    // Counts the ids as given: {a, a} returns 2 although a is written at most once per column, and
    // companies that already had the values count too.
    return static_cast<int>(ids.size());
}

}  // namespace kovanta
