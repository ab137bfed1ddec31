/*
 * Tables cover reading the charset parameter from a Content-Type value and the lenient conversion
 * to UTF-8, with its fallback for unknown names and its replacement of bad bytes.
 */
#include "leadgen/net/charset.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace leadgen {
namespace {

// A charset without a value counts as no charset, and xcharset shows that the parameter name must
// match as a whole.
TEST(CharsetOfContentType, Parameter) {
    const struct {
        std::string content_type;
        std::optional<std::string> expected;
    } cases[] = {
        {"text/html", std::nullopt},
        {"text/html; charset=Shift_JIS", "Shift_JIS"},
        {"text/html;charset=\"euc-jp\"", "euc-jp"},
        {"text/html; Charset = UTF-8 ; q=1", "UTF-8"},
        {"application/json; boundary=x; charset=utf-8", "utf-8"},
        {"text/html; charset=", std::nullopt},
        {"text/html; xcharset=sjis", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset_of_content_type(c.content_type), c.expected) << c.content_type;
    }
}

TEST(DecodeToUtf8, JapaneseCharsetsAndBadBytes) {
    // Two literals in the invalid UTF-8 row are split before b because a hex escape swallows every
    // hex digit after it, and b is one.
    const struct {
        const char* name;
        std::string bytes;
        std::string charset;
        std::string expected;
    } cases[] = {
        {"Shift_JIS as pages use it (Windows extensions)", "\x93\xfa\x96\x7b\x87\x40\x81\x60",
         "Shift_JIS", "日本①～"},
        {"CP932 alias", "\x93\xfa\x96\x7b", "cp932", "日本"},
        {"EUC-JP", "\xc6\xfc\xcb\xdc", "EUC-JP", "日本"},
        {"ISO-2022-JP", "\x1b$BF|K\\\x1b(B", "ISO-2022-JP", "日本"},
        {"UTF-8", "日本", "utf-8", "日本"},
        {"empty charset reads UTF-8", "日本", "", "日本"},
        {"unknown charset reads UTF-8", "日本", "x-no-such-set", "日本"},
        {"invalid UTF-8 byte",
         "a\xff"
         "b",
         "UTF-8",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated EUC-JP", "\xc6\xfc\xcb", "EUC-JP", "日\xEF\xBF\xBD"},
    };
    // In the truncated EUC-JP row the first two bytes give 日, and the lone lead byte at the end
    // becomes one U+FFFD.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_to_utf8(c.bytes, c.charset), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace leadgen
