/*
 * Pins down how code points are counted, cut, padded and lowercased, with malformed bytes and wide
 * characters among the inputs.
 */
#include "leadgen/text/utf8.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(Utf8Test, CountsAndCutsByCodePoint) {
    struct Case {
        std::string text;
        std::size_t length;
        std::string first_two;
    } cases[] = {
        {"", 0, ""},
        {"ab", 2, "ab"},
        {"日本語", 3, "日本"},
        {"😀x", 2, "😀x"},
        {"\xFF\xFEz", 3, "\xFF\xFE"},     // stray bytes count one each and are never split
        {"日\xE6\x97", 2, "日\xE6\x97"},  // a cut-off sequence stays whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
        EXPECT_EQ(utf8_prefix(c.text, 2), c.first_two) << c.text;
    }
}

TEST(Utf8Test, PadAndLower) {
    EXPECT_EQ(utf8_pad_right("検索", 4), "検索  ");
    // Five characters already exceed the width of 3, and padding must not shorten them.
    EXPECT_EQ(utf8_pad_right("長いラベル", 3), "長いラベル");
    EXPECT_EQ(utf8_to_lower("NTA Places"), "nta places");
    // Full-width letters have lowercase forms of their own and stay full-width.
    EXPECT_EQ(utf8_to_lower("ＮＴＡ"), "ｎｔａ");
}

}  // namespace
}  // namespace leadgen
