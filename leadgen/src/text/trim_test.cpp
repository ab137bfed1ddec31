/*
 * Runs the same inputs through the trimming variants side by side, to pin down which characters
 * each one leaves alone, then checks the search for inner spaces.
 */
#include "leadgen/text/trim.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(Trim, EachVariantCutsItsOwnWhiteSpace) {
    struct {
        std::string_view input;
        std::string_view ascii;
        std::string_view blanks;
        std::string user;
    } cases[] = {
        {"  a b \t", "a b", "a b", "a b"},
        {"\r\n a\f\v", "a", "\r\n a\f\v", "a"},
        {"\u3000会社\u00a0", "\u3000会社\u00a0", "\u3000会社\u00a0", "会社"},
        {" \t ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_ascii(c.input), c.ascii) << c.input;
        EXPECT_EQ(trim_ascii(c.input, kBlanks), c.blanks) << c.input;
        EXPECT_EQ(trim(c.input), c.user) << c.input;
    }
}

TEST(Trim, HasSpaceFindsFullWidthAndNoBreakSpaces) {
    EXPECT_TRUE(has_space("a\u3000b"));
    EXPECT_TRUE(has_space("a\u00a0b"));
    EXPECT_TRUE(has_space("a\tb"));
    // Multi-byte letters must not be mistaken for the multi-byte spaces.
    EXPECT_FALSE(has_space("山田太郎@example.jp"));
}

}  // namespace
}  // namespace leadgen
