#include "app/policy/resend_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace kovanta {
namespace {

// The interface decides where to offer 「再送する」 by the same table.
TEST(ResendRules, SharedTableOfCases) {
    std::ifstream in(std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "cases" / "resend.json");
    const auto table = nlohmann::json::parse(in);
    ASSERT_GT(table.at("cases").size(), 10u);
    for (const auto& c : table.at("cases")) {
        const auto error = c.at("error").get<std::string>();
        EXPECT_EQ(may_resend(error), c.at("resend").get<bool>()) << error;
    }
}

}  // namespace
}  // namespace kovanta
