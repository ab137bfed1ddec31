/*
 * Builds a tenant's effective sending rules and budget by copying a table of defaults and writing
 * the stored keys over the copy. The tables are built on first use and returned by reference.
 */
#include "app/policy/sending_rules.hpp"

namespace kovanta {

namespace {

// Works on top-level keys only, so a stored nested object replaces a default whole. Values are not
// checked, and a store that is null or an array leaves the defaults.
nlohmann::ordered_json overlay(const nlohmann::ordered_json& defaults,
                               const nlohmann::json& stored) {
    nlohmann::ordered_json effective = defaults;
    if (stored.is_object()) {
        for (const auto& [key, value] : stored.items()) effective[key] = value;
    }
    return effective;
}

}  // namespace

const nlohmann::ordered_json& default_rules() {
    static const nlohmann::ordered_json rules = {
        {"approvalRequired", true},
        {"weekdaysOnly", true},
        {"startHour", 9},
        {"endHour", 18},
        {"perHour", 8},
        {"perDay", 40},
        {"minIntervalSec", 120},
        {"maxIntervalSec", 600},
        {"autoFooter", true},
        {"skipHolidays", false},
    };
    return rules;
}

const nlohmann::ordered_json& default_budget() {
    static const nlohmann::ordered_json budget = {
        {"monthlyJpy", 1000},
        {"alertPercent", 80},
        {"stopAtLimit", false},
    };
    return budget;
}

nlohmann::ordered_json rules_of(const db::Tenant& tenant) {
    auto rules = overlay(default_rules(), tenant.rules);
    // Set after the overlay, so a stored false cannot win.
    rules["autoFooter"] = true;
    return rules;
}

nlohmann::ordered_json budget_of(const db::Tenant& tenant) {
    return overlay(default_budget(), tenant.budget);
}

}  // namespace kovanta
