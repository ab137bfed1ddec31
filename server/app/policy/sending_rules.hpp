#pragma once
// Sending rules and monthly budget: defaults overlaid with what the tenant stored.
#include <nlohmann/json.hpp>

#include "app/db/records/account.hpp"

namespace kovanta {

const nlohmann::ordered_json& default_rules();   // DEFAULT_RULES
const nlohmann::ordered_json& default_budget();  // DEFAULT_BUDGET

// Defaults overlaid key by key with the stored rules; autoFooter is always true.
nlohmann::ordered_json rules_of(const db::Tenant& tenant);
// Defaults overlaid key by key with the stored budget.
nlohmann::ordered_json budget_of(const db::Tenant& tenant);

}  // namespace kovanta
