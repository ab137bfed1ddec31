/*
 * Checks parse_version() against a table of accepted and refused texts, then the order of two
 * parsed versions.
 */
#include "services/updates/version.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(Version, ParsesOnlyPlainThreePartVersions) {
    struct Case {
        const char* text;
        std::optional<Version> expected;
    } const cases[] = {
        {"1.0.0", Version{1, 0, 0}}, {"0.10.200", Version{0, 10, 200}},
        {"1.2", std::nullopt},       {"1.2.3.4", std::nullopt},
        {"v1.2.3", std::nullopt},    {"1.2.3-beta", std::nullopt},
        {"01.2.3", std::nullopt},    {" 1.2.3", std::nullopt},
        {"1..3", std::nullopt},      {"1.2.-3", std::nullopt},
        {"1.2.3 ", std::nullopt},    {"9999999999.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
    // Arrays compare number by number, so 9 comes before 10; as plain text "1.9.0" would sort
    // after "1.10.0".
    EXPECT_LT(*parse_version("1.9.0"), *parse_version("1.10.0"));
}

}  // namespace
}  // namespace shell
