/*
 * Changes the tenant's settings along one path: check the input, read the row again, alter that
 * copy, write it back and log. The checks on the input come before the first write, so a refused
 * request has nothing to undo. Callers get the altered copy, while ctx.tenant holds the row as it
 * was read.
 */
#include "app/services/preferences/tenant_settings.hpp"

#include <cmath>
#include <stdexcept>

#include "app/access/activity_log.hpp"
#include "app/db/records/account.hpp"
#include "app/errors/api_error.hpp"
#include "app/policy/sending_rules.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

void log_setting(Ctx& ctx, const std::string& detail) {
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, kSettingsActivity, detail, ctx.user.name);
}

// Also refreshes ctx.tenant, but returns a separate copy, so what a caller changes afterwards does
// not show up in ctx.tenant.
db::Tenant current_tenant(Ctx& ctx) {
    auto tenant = db::find_tenant(ctx.db.db(), ctx.tenant.id);
    if (!tenant) throw std::runtime_error("tenant " + ctx.tenant.id + " vanished");
    // Callers look up and assign options by key, which nlohmann::json refuses with an exception
    // for values such as an array or a string.
    if (!tenant->options.is_object()) tenant->options = nlohmann::json::object();
    ctx.tenant = *tenant;
    return *tenant;
}

db::Tenant save_rules(Ctx& ctx, const RulesIn& in) {
    // Equal hours are refused as well: 18 to 18 leaves no hour to send in, while 0 to 24 passes.
    if (in.start_hour >= in.end_hour) {
        throw ApiError(400, "送信時間帯の開始は終了より前にしてください");
    }
    // Built from the defaults and not from the stored rules, so a stored entry that is neither a
    // default nor set below disappears.
    auto rules = default_rules();
    rules["approvalRequired"] = in.approval_required;
    rules["weekdaysOnly"] = in.weekdays_only;
    rules["startHour"] = in.start_hour;
    rules["endHour"] = in.end_hour;
    rules["perHour"] = in.per_hour;
    rules["perDay"] = in.per_day;
    rules["minIntervalSec"] = in.min_interval_sec;
    rules["maxIntervalSec"] = in.max_interval_sec;
    // Fixed here; RulesIn has no field for it, so a stored false turns into true on the next save.
    rules["autoFooter"] = true;
    rules["skipHolidays"] = in.skip_holidays;
    auto tenant = current_tenant(ctx);
    // Passing through text gives a plain nlohmann::json value, whatever JSON type default_rules
    // returns.
    tenant.rules = nlohmann::json::parse(rules.dump());
    db::update_tenant_settings(ctx.db.db(), tenant);
    log_setting(ctx, "配信ルールを更新");
    return tenant;
}

db::Tenant save_budget(Ctx& ctx, const BudgetIn& in) {
    auto tenant = current_tenant(ctx);
    tenant.budget = {{"monthlyJpy", in.monthly_jpy},
                     {"alertPercent", in.alert_percent},
                     {"stopAtLimit", in.stop_at_limit}};
    db::update_tenant_settings(ctx.db.db(), tenant);
    // Only the log entry is rounded, with halves going away from zero: 1234.5 is stored as it is
    // and logged as 1235円.
    const auto yen = std::llround(in.monthly_jpy.get<double>());
    log_setting(ctx, "月間予算を " + std::to_string(yen) + "円 に設定");
    return tenant;
}

db::Tenant save_company(Ctx& ctx, const CompanyIn& in) {
    auto tenant = current_tenant(ctx);
    tenant.name = in.name;
    tenant.address = in.address;
    tenant.phone = in.phone;
    tenant.email = in.email;
    if (in.setup_done) tenant.setup_done = *in.setup_done;
    db::update_tenant_settings(ctx.db.db(), tenant);
    if (in.user_name) {
        if (const auto name = leadgen::trim(*in.user_name); !name.empty()) {
            db::update_user_name(ctx.db.db(), ctx.user.id, name);
            // Must come before log_setting, which takes the name from ctx.user: the entry then
            // bears the new name.
            ctx.user.name = name;
        }
    }
    log_setting(ctx, "会社情報を更新");
    return tenant;
}

db::Tenant save_options(Ctx& ctx, const OptionsIn& in) {
    if (in.send_via && *in.send_via != "smtp" && *in.send_via != "gmail" &&
        *in.send_via != "m365") {
        throw ApiError(400, "未対応の送信方法です");
    }
    auto tenant = current_tenant(ctx);
    auto& options = tenant.options;
    // Each test asks whether the field was sent, not whether it has content, so an empty model or
    // an empty list replaces the stored one.
    if (in.send_via) options["sendVia"] = *in.send_via;
    if (in.model) options["model"] = *in.model;
    if (in.fallback_models) options["fallbackModels"] = *in.fallback_models;
    if (in.excluded_domains) options["excludedDomains"] = *in.excluded_domains;
    if (in.breaker_bounce_count) options["breakerBounceCount"] = *in.breaker_bounce_count;
    if (in.breaker_bounce_window) options["breakerBounceWindow"] = *in.breaker_bounce_window;
    if (in.breaker_failure_streak) options["breakerFailureStreak"] = *in.breaker_failure_streak;
    db::update_tenant_settings(ctx.db.db(), tenant);
    log_setting(ctx, "検索・AIの設定を更新");
    return tenant;
}

}  // namespace kovanta
