#pragma once
// The tenant's own settings: sending rules, monthly budget, company information and options.
// Each change is read, made and logged as 設定変更 within the request's unit of work; a refusal
// (ApiError) changes nothing. Nothing here commits. Each returns the tenant as saved, for the
// answer (views/settings_views).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/access/ctx.hpp"

namespace kovanta {

inline constexpr const char* kSettingsActivity = "設定変更";

// Logs a change of settings (設定変更) by the request's user.
void log_setting(Ctx& ctx, const std::string& detail);

// The tenant as stored now, read inside the request's transaction: the worker writes options
// (bounce and mailbox-test states) of its own, which a change must not overwrite with the copy
// taken when the request began.
db::Tenant current_tenant(Ctx& ctx);

struct RulesIn {
    bool approval_required = true;
    bool weekdays_only = true;
    long long start_hour = 9;
    long long end_hour = 18;
    long long per_hour = 8;
    long long per_day = 40;
    long long min_interval_sec = 120;
    long long max_interval_sec = 600;
    bool skip_holidays = false;
};
// 400 when the window does not start before it ends.
db::Tenant save_rules(Ctx& ctx, const RulesIn& in);

struct BudgetIn {
    nlohmann::json monthly_jpy = 1000;  // a number, kept as sent (whole or not)
    long long alert_percent = 80;
    bool stop_at_limit = false;
};
db::Tenant save_budget(Ctx& ctx, const BudgetIn& in);

struct CompanyIn {
    std::string name;
    std::string address;
    std::string phone;
    std::string email;
    std::optional<std::string> user_name{};  // renames the acting user unless blank
    std::optional<bool> setup_done{};
};
// Also renames the acting user (ctx.user) unless the new name is blank.
db::Tenant save_company(Ctx& ctx, const CompanyIn& in);

struct OptionsIn {
    std::optional<std::string> send_via{};
    std::optional<std::string> model{};
    std::optional<std::vector<std::string>> fallback_models{};
    std::optional<std::vector<std::string>> excluded_domains{};
    // The circuit breaker's limits (0 turns a rule off).
    std::optional<long long> breaker_bounce_count{};
    std::optional<long long> breaker_bounce_window{};
    std::optional<long long> breaker_failure_streak{};
};
// 400 for a sending method other than smtp, gmail or m365. Present fields replace their option;
// every other entry stays.
db::Tenant save_options(Ctx& ctx, const OptionsIn& in);

}  // namespace kovanta
