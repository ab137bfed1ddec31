/*
 * Draws fifty tokens and checks the length and alphabet of each, then that all differ.
 */
#include "app/launch_token.hpp"

#include <gtest/gtest.h>

#include <set>

namespace shell {
namespace {

TEST(LaunchToken, SixtyFourLowercaseHexDigitsAndNewEveryTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string token = make_launch_token();
        ASSERT_EQ(token.size(), 64u) << token;
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        seen.insert(token);
    }
    // The set drops duplicates, so one repeat would leave 49.
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace shell
