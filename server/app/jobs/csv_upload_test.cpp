/*
 * Exercises both upload steps with literal input: decoding with given and automatic encodings,
 * then turning CSV text into rows, including refused files.
 */
#include "app/jobs/csv_upload.hpp"

#include <gtest/gtest.h>

#include "app/errors/api_error.hpp"

namespace kovanta {
namespace {

using nlohmann::json;

// Returns 0 when nothing is thrown, so expecting 400 also fails if the call succeeds. Other
// exception types pass through to the test framework.
int status_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ApiError& e) {
        return e.status();
    }
    return 0;
}

TEST(CsvUpload, EncodingsAreTriedInTurn) {
    // 会社名,所在地 in Shift_JIS, then one row: 浪速,大阪
    const std::string sjis =
        "\x89\xEF\x8E\xD0\x96\xBC,\x8F\x8A\x8D\xDD\x92\x6E\r\n\x98\x51\x91\xAC,"
        "\x91\xE5\x8D\xE3\r\n";
    EXPECT_EQ(decode_upload(sjis, "auto"), "会社名,所在地\r\n浪速,大阪\r\n");
    EXPECT_EQ(decode_upload(sjis, "cp932"), "会社名,所在地\r\n浪速,大阪\r\n");
    EXPECT_EQ(decode_upload("\xEF\xBB\xBF企業名\n", "auto"), "企業名\n");
    EXPECT_EQ(decode_upload("\xEF\xBB\xBF企業名\n", "utf-8"), "企業名\n");

    // Valid Shift_JIS is still refused when the caller insists on UTF-8.
    EXPECT_EQ(status_of([&] { decode_upload(sjis, "utf-8"); }), 400);
    // 0x81 cannot start a UTF-8 character, and 0xFF cannot follow it in Shift_JIS.
    EXPECT_EQ(status_of([] { decode_upload("\x81\xFF", "auto"); }), 400);  // neither
    EXPECT_EQ(status_of([] { decode_upload("a", "klingon-8"); }), 400);
}

TEST(CsvUpload, RowsByAliasTrimmedAndPadded) {
    // The header has seven columns and the first record eight fields, so 余り is dropped. The blank
    // line and the record with an empty name vanish, leaving two rows.
    const auto rows = named_rows(
        " 会社名 ,所在地,電話,ホームページ,業種,メモ,担当\n"
        "\"浪速, 商事\", 大阪市 ,06-1,https://n.jp/,商社,\"一行目\n二行目\",田中,余り\n"
        "\n"
        ",名無し\n"
        "短い会社\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (json{{"name", "浪速, 商事"},
                             {"address", "大阪市"},
                             {"phone", "06-1"},
                             {"url", "https://n.jp/"},
                             {"industry", "商社"},
                             {"memo", "一行目\n二行目"},
                             {"担当", "田中"}}));
    EXPECT_EQ(rows[1]["name"], "短い会社");
    EXPECT_EQ(rows[1]["address"], "");

    // Two columns for one key: the later wins.
    EXPECT_EQ(named_rows("企業名,会社名\nA,B\n")[0]["name"], "B");
    // In turn: no text, a header 社名 that is not an alias, a header without records, and blank
    // lines.
    for (const char* nameless : {"", "社名,住所\nA,B\n", "企業名\n", "\n\n"}) {
        EXPECT_TRUE(named_rows(nameless).empty()) << nameless;
    }
    EXPECT_EQ(status_of([] { named_rows("企業名\n\"閉じない\n"); }), 400);
}

}  // namespace
}  // namespace kovanta
