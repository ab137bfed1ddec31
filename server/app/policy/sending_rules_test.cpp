/*
 * Checks the overlay on the defaults: stored keys win, unknown keys pass through, and autoFooter
 * stays on.
 */
#include "app/policy/sending_rules.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

TEST(RulesOf, StoredKeysWinButFooterStaysOn) {
    db::Tenant tenant;
    tenant.rules = {{"perDay", 100}, {"autoFooter", false}, {"custom", "x"}};
    const auto rules = rules_of(tenant);
    EXPECT_EQ(rules["perDay"], 100);
    EXPECT_EQ(rules["autoFooter"], true);
    EXPECT_EQ(rules["custom"], "x");
    // perDay is the one default that differs here: the stored autoFooter false is forced back to
    // true, which is also its default.
    for (const auto& [key, value] : default_rules().items()) {
        if (key != "perDay") {
            EXPECT_EQ(rules[key], value) << key;
        }
    }
    // Defaults keep their order; extra stored keys follow.
    EXPECT_EQ(rules.begin().key(), "approvalRequired");
}

TEST(RulesOf, EmptyOrBrokenStoreGivesDefaults) {
    db::Tenant tenant;
    // An array is not an object, so overlay skips it and the defaults come back unchanged.
    tenant.rules = nlohmann::json::array();
    EXPECT_EQ(rules_of(tenant), default_rules());
    tenant.budget = {{"stopAtLimit", true}};
    const auto budget = budget_of(tenant);
    EXPECT_EQ(budget["stopAtLimit"], true);
    EXPECT_EQ(budget["monthlyJpy"], 1000);
    EXPECT_EQ(budget["alertPercent"], 80);
}

}  // namespace
}  // namespace kovanta
