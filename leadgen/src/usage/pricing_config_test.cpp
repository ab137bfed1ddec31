/*
 * Checks the price lookup and the service label lookup, mostly with tables of cases. The expected
 * 0.3 and 2.5 per million, and the prices of services that a test does not set, are the defaults
 * of PricingConfig, so a changed default must be carried over here.
 */
#include "leadgen/usage/pricing_config.hpp"

#include <gtest/gtest.h>

#include "leadgen/usage/service_labels.hpp"

namespace leadgen {
namespace {

TEST(PricingConfigTest, GeminiPricesUseModelEntryOnlyWithExactlyTwoNumbers) {
    PricingConfig pricing;
    // Only "pro" has a usable pair; one, three or no numbers must give the default pair, as must a
    // name that is not in the map.
    pricing.gemini_models = {
        {"pro", {1.25, 10.0}},
        {"one", {1.25}},
        {"three", {1.25, 10.0, 99.0}},
        {"none", {}},
    };
    struct Case {
        const char* model;
        double input_per_million;
        double output_per_million;
    } cases[] = {
        {"pro", 1.25, 10.0}, {"one", 0.3, 2.5},     {"three", 0.3, 2.5},
        {"none", 0.3, 2.5},  {"unknown", 0.3, 2.5}, {"PRO", 0.3, 2.5},
    };
    for (const auto& c : cases) {
        const auto [input, output] = pricing.gemini_prices(c.model);
        // Prices come back per token, so multiplying by a million restores the configured figure.
        EXPECT_DOUBLE_EQ(input * 1e6, c.input_per_million) << c.model;
        EXPECT_DOUBLE_EQ(output * 1e6, c.output_per_million) << c.model;
    }
}

TEST(PricingConfigTest, UnitPriceByServiceKey) {
    PricingConfig pricing;
    pricing.nta_usd_per_request = 0.01;
    pricing.gemini_models = {{"gemini-x", {9.0, 9.0}}};  // never used for unit prices
    struct Case {
        const char* service;
        double usd;
    } cases[] = {
        {"nta", 0.01},         {"serper", 0.001},        {"brave", 0.005},
        {"google_cse", 0.005}, {"gemini_input", 0.3e-6}, {"gemini_output", 2.5e-6},
        {"smtp", 0.0},         {"SERPER", 0.0},
    };
    // "SERPER" expects 0.0 because service keys are case-sensitive.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(pricing.unit_price(c.service), c.usd) << c.service;
}

TEST(ServiceLabelsTest, LookupGivesLabelAndUnitOrTheKeyItself) {
    ASSERT_NE(find_service_label("gemini_output"), nullptr);
    EXPECT_EQ(find_service_label("gemini_output")->unit, "トークン");
    EXPECT_EQ(service_label("nta"), "国税庁 法人番号API");
    EXPECT_EQ(service_unit("serper"), "クレジット");
    EXPECT_EQ(find_service_label("smtp"), nullptr);
    EXPECT_EQ(service_label("smtp"), "smtp");
    EXPECT_EQ(service_unit("smtp"), "");
}

}  // namespace
}  // namespace leadgen
