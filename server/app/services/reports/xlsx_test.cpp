/*
 * Tests the rendered workbook through a second reader instead of the calls that wrote it.
 * read_back() stores the bytes in a file, lets a Python script read it and parses the JSON that
 * the script prints; sheet() then picks one sheet from it by name. The tests cover cells, widths
 * and header styles, the charts, a range without activity, and the removal of temporary files. The
 * expected figures come from sample_report() and empty_report(), so a change there has to be
 * followed here.
 */
#include "app/services/reports/xlsx.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/services/reports/external_tools.hpp"
#include "app/services/reports/sample_report.hpp"
#include "testing/files.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::reports {
namespace {

using nlohmann::json;

// The workbook as openpyxl reads it: one object per sheet, in order.
json read_back(const std::string& bytes) {
    // Lives until the function returns, so the file is still there while the script reads it.
    kovanta::testing::TempFolder dir;
    const auto file = dir.path() / "report.xlsx";
    kovanta::testing::write_file(file, bytes);
    // The system interpreter: openpyxl is the Debian package that scripts/setup installs for it.
    return json::parse(testing::run_command("/usr/bin/python3 " KOVANTA_SOURCE_DIR
                                            "/server/app/services/reports/testdata/read_xlsx.py " +
                                            testing::quoted(file)));
}

// Returns a reference into `book`, which must therefore outlive it. An unknown name throws and so
// fails the test with that name in the message.
const json& sheet(const json& book, const std::string& name) {
    for (const auto& s : book) {
        if (s["name"] == name) return s;
    }
    throw std::runtime_error("no sheet " + name);
}

// nlohmann::json keeps object keys sorted, so the widths come out in column order as long as the
// column letters are single ones.
std::vector<double> widths(const json& s) {
    std::vector<double> out;
    for (const auto& [letter, width] : s["widths"].items()) out.push_back(width.get<double>());
    return out;
}

// A requested width of 12 passes when the file holds 12 to 13.
void expect_widths(const json& s, const std::vector<double>& expected) {
    const auto got = widths(s);
    // In a helper this ends only the helper, not the test that called it, but it keeps the loop
    // from reading past the shorter list.
    ASSERT_EQ(got.size(), expected.size()) << s["name"];
    // The file stores the width with the cell padding the writer adds (under one character).
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i] + 0.5, 0.5) << i;
}

TEST(RenderXlsx, SheetsTablesAndStyles) {
    const json book = read_back(render_xlsx(testing::sample_report()));
    std::vector<std::string> names;
    for (const auto& s : book) names.push_back(s["name"]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"概要", "日別推移", "担当者別", "架電結果", "企業"}));

    const json& overview = sheet(book, "概要");
    const json& rows = overview["rows"];
    EXPECT_EQ(rows[0][0], "営業活動レポート（テスト商事）");
    EXPECT_EQ(overview["a1"], (json{{"bold", true}, {"size", 14}}));
    EXPECT_EQ(rows[1][0], "期間: 2025-03-01 〜 2025-03-03\u3000出力: 2025-03-04 09:15");
    // The blank row between the period and the table reads as one null for each of the three
    // columns.
    EXPECT_EQ(rows[2], (json{nullptr, nullptr, nullptr}));
    EXPECT_EQ(rows[3], (json{"項目", "件数", "補足"}));
    // Title, period, blank row and header, then the eight summary rows.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[4], (json{"新規リード", 3, "期間内に登録された企業"}));
    EXPECT_EQ(rows[7], (json{"メール送信", 1234, "送信失敗・返送 1 件"}));
    EXPECT_EQ(rows[11][0], "API料金（目安）");
    expect_widths(overview, {18, 12, 60});

    const json& daily = sheet(book, "日別推移");
    EXPECT_EQ(daily["rows"][0], (json{"日付", "新規リード", "架電", "アポ獲得", "メール送信"}));
    EXPECT_EQ(daily["rows"][3], (json{"2025-03-03", 2, 2, 1, 234}));
    // The header and three days; the day without activity keeps its row.
    EXPECT_EQ(daily["rows"].size(), 4u);
    expect_widths(daily, {12, 12, 10, 10, 12});

    const json& users = sheet(book, "担当者別");
    EXPECT_EQ(users["rows"][0], (json{"担当者", "架電", "アポ獲得", "メール承認", "フォーム送信",
                                      "ステータス変更", "受注", "操作の合計"}));
    EXPECT_EQ(users["rows"][1], (json{"佐藤", 3, 1, 2, 0, 1, 1, 9}));
    expect_widths(users, {16, 12, 12, 12, 12, 12, 12, 12});

    const json& results = sheet(book, "架電結果");
    // Parsed from text because nlohmann::json turns a braced list into an object when each element
    // is a pair that starts with a string, as these rows do.
    EXPECT_EQ(results["rows"], json::parse(R"([["結果", "件数"], ["受付", 3], ["アポ獲得", 1]])"));
    expect_widths(results, {24, 10});

    const json& companies = sheet(book, "企業");
    // Braces work here although most rows are pairs: the blank row starts with null, not a string,
    // so the whole list stays an array.
    EXPECT_EQ(companies["rows"], (json{{"ステータス（現在）", "企業数"},
                                       {"未着手", 5},
                                       {"アプローチ中", 2},
                                       {"商談中", 1},
                                       {"受注", 1},
                                       {"失注", 0},
                                       {"対象外", 0},
                                       {nullptr, nullptr},
                                       {"取得元（期間内の新規）", "企業数"},
                                       {"マップ検索", 2},
                                       {"CSV取込", 1}}));
    expect_widths(companies, {24, 10});

    // Every table header, and nothing else, bold white on the accent colour, centred.
    const json cell = {
        {"bold", true}, {"colour", "FFFFFFFF"}, {"fill", "FF4C6EF5"}, {"align", "center"}};
    // The keys are Excel row numbers. The sheet "企業" has two headers: row 1, then six statuses in
    // rows 2 to 7, a blank row 8 and the second header in row 9.
    const struct {
        const char* sheet;
        json headers;
    } styled[] = {
        {"概要", {{"4", json::array({cell, cell, cell})}}},
        {"日別推移", {{"1", json::array({cell, cell, cell, cell, cell})}}},
        {"担当者別", {{"1", json::array({cell, cell, cell, cell, cell, cell, cell, cell})}}},
        {"架電結果", {{"1", json::array({cell, cell})}}},
        {"企業", {{"1", json::array({cell, cell})}, {"9", json::array({cell, cell})}}},
    };
    for (const auto& s : styled) EXPECT_EQ(sheet(book, s.sheet)["headers"], s.headers) << s.sheet;
}

TEST(RenderXlsx, NativeChartsWithTheirPlacesAndSizes) {
    const json book = read_back(render_xlsx(testing::sample_report()));

    const json& daily = sheet(book, "日別推移")["charts"];
    ASSERT_EQ(daily.size(), 1u);
    EXPECT_EQ(daily[0]["type"], "barChart");
    // The file format calls column and bar charts both "barChart"; only the direction tells them
    // apart, "col" here and "bar" for the call results.
    EXPECT_EQ(daily[0]["barDir"], "col");
    EXPECT_EQ(daily[0]["grouping"], "clustered");
    EXPECT_EQ(daily[0]["title"], "日別の活動");
    EXPECT_EQ(daily[0]["yTitle"], "件数");
    EXPECT_EQ(daily[0]["anchor"], "G2");
    ASSERT_EQ(daily[0]["series"].size(), 4u);
    const char* columns[] = {"B", "C", "D", "E"};
    // Series 0 to 3 belong to the columns B to E. Each takes its name from row 1 and its values
    // from rows 2 to 4, one for each of the three days, and they share the dates in column A.
    for (size_t i = 0; i < 4; ++i) {
        const std::string c = columns[i];
        EXPECT_EQ(daily[0]["series"][i], (json{{"name", "'日別推移'!$" + c + "$1"},
                                               {"values", "'日別推移'!$" + c + "$2:$" + c + "$4"},
                                               {"categories", "'日別推移'!$A$2:$A$4"}}));
    }
    // 22 × 8 cm at 96 pixels per inch.
    EXPECT_NEAR(daily[0]["sizePx"][0].get<double>(), 831.5, 1.0);
    EXPECT_NEAR(daily[0]["sizePx"][1].get<double>(), 302.4, 1.0);

    const json& results = sheet(book, "架電結果")["charts"];
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["type"], "barChart");
    EXPECT_EQ(results[0]["barDir"], "bar");
    EXPECT_EQ(results[0]["title"], "架電結果の内訳");
    EXPECT_EQ(results[0]["legend"], false);
    EXPECT_EQ(results[0]["anchor"], "D2");
    // The outer braces make an array with a single series object. Two call results give the rows 2
    // and 3.
    EXPECT_EQ(results[0]["series"], (json{{{"name", "'架電結果'!$B$1"},
                                           {"values", "'架電結果'!$B$2:$B$3"},
                                           {"categories", "'架電結果'!$A$2:$A$3"}}}));
    // 16 cm wide: 16 / 2.54 × 96 is about 604.7 pixels.
    EXPECT_NEAR(results[0]["sizePx"][0].get<double>(), 604.7, 1.0);
    EXPECT_NEAR(results[0]["sizePx"][1].get<double>(), 302.4, 1.0);
}

// The report has one day whose counts are all 0, so the daily table keeps its row while the chart
// is left out. The user and call result tables shrink to their headers.
TEST(RenderXlsx, EmptyRangeHasTablesButNoCharts) {
    const json book = read_back(render_xlsx(testing::empty_report()));
    EXPECT_EQ(sheet(book, "日別推移")["rows"],
              (json{{"日付", "新規リード", "架電", "アポ獲得", "メール送信"},
                    {"2025-03-01", 0, 0, 0, 0}}));
    EXPECT_EQ(sheet(book, "担当者別")["rows"].size(), 1u);
    EXPECT_EQ(sheet(book, "架電結果")["rows"], json::parse(R"([["結果", "件数"]])"));
    // Goes through all sheets, so a chart that turned up anywhere would fail the test.
    for (const auto& s : book) EXPECT_TRUE(s["charts"].empty()) << s["name"];
}

TEST(RenderXlsx, LeavesNoTemporaryFileBehind) {
    // A temporary folder of this test's own: other tests may be writing workbooks meanwhile.
    kovanta::testing::TempFolder dir;
    // Declared outside the block so that the bytes can be checked after TMPDIR has been set back.
    std::string bytes;
    {
        // On POSIX systems std::filesystem::temp_directory_path() looks at TMPDIR first, so the
        // renderer creates its folder inside `dir`.
        kovanta::testing::ScopedEnv tmpdir("TMPDIR", dir.path().string());
        bytes = render_xlsx(testing::sample_report());
    }

    // An .xlsx file is a ZIP archive, and those start with "PK". This shows that a workbook was
    // really made, so the empty folder below means something.
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kovanta::reports
