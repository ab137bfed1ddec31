/*
 * Runs append_csv and summarize_usage_csv against real files in temporary folders. A fixed clock
 * and the default prices make the written bytes predictable, and captured log lines show the
 * outcome of a write, since append_csv returns nothing. The summary is checked both on files the
 * tracker wrote and on handwritten ones with reordered columns, empty cells and malformed content.
 */
#include "leadgen/usage/usage_csv.hpp"

#include <gtest/gtest.h>

#include "leadgen/csv/csv.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/usage/usage_tracker.hpp"
#include "testing/files.hpp"
#include "testing/log_capture.hpp"
#include "testing/temp_folder.hpp"

namespace leadgen {
namespace {

using kovanta::testing::LogCapture;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "日時,サービス,使用量,単位,料金目安(USD),料金目安(円),詳細\r\n";

// Every record gets the same timestamp, so whole files can be compared byte for byte.
UsageTracker fixed_time_tracker() {
    return UsageTracker(PricingConfig{}, [] { return std::string("2025-01-15T10:00:00"); });
}

TEST(UsageCsvTest, AppendingTwiceWritesOneMarkAndOneHeader) {
    TempFolder dir;
    // Neither folder exists yet, so append_csv has to create both.
    const auto path = dir / "out/nested/api_usage_log.csv";
    UsageTracker tracker = fixed_time_tracker();
    // The comma and the quotes in the detail force a quoted cell with its inner quotes doubled.
    tracker.record("serper", 1, "東京 印刷会社, \"公式\"");
    tracker.record("gemini_output", 1'234'567, "分析", 2.5);
    // "custom" has no price, label or unit: the key stands in for the label, the unit cell is
    // empty and the cost is zero.
    tracker.record("custom", 0.5);

    LogCapture log(get_logger("usage"));
    tracker.append_csv(path);
    tracker.append_csv(path);

    // Dollars times the default rate of 150 give the yen column: 0.001 becomes 0.150 and 2.5
    // becomes 375.000.
    const std::string rows =
        "2025-01-15T10:00:00,Serper 検索,1,クレジット,0.001000,0.150,"
        "\"東京 印刷会社, \"\"公式\"\"\"\r\n"
        "2025-01-15T10:00:00,Gemini 出力(思考含む),1.23457e+06,トークン,2.500000,375.000,分析\r\n"
        "2025-01-15T10:00:00,custom,0.5,,0.000000,0.000,\r\n";
    // The second call finds a file with content and therefore adds rows only.
    EXPECT_EQ(read_file(path), kBom + kHeader + rows + rows);
    EXPECT_EQ(log.messages().back(), "API使用量の明細を追記しました: " + path.string());
}

TEST(UsageCsvTest, EmptyTrackerTouchesNoFile) {
    TempFolder dir;
    fixed_time_tracker().append_csv(dir / "api_usage_log.csv");
    EXPECT_FALSE(std::filesystem::exists(dir / "api_usage_log.csv"));
}

TEST(UsageCsvTest, ExistingEmptyFileGetsTheHeader) {
    TempFolder dir;
    const auto path = dir.write("api_usage_log.csv", "");
    UsageTracker tracker = fixed_time_tracker();
    tracker.record("nta", 1);
    tracker.append_csv(path);
    EXPECT_EQ(
        read_file(path),
        kBom + kHeader + "2025-01-15T10:00:00,国税庁 法人番号API,1,リクエスト,0.000000,0.000,\r\n");
}

TEST(UsageCsvTest, WriteFailureIsLoggedAndSwallowed) {
    TempFolder dir;
    // A plain file where the parent folder should be makes the write fail without depending on
    // permissions.
    const auto blocker = dir.write("not_a_folder", "x");
    UsageTracker tracker = fixed_time_tracker();
    tracker.record("serper", 1);

    LogCapture log(get_logger("usage"));
    tracker.append_csv(blocker / "api_usage_log.csv");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, spdlog::level::err);
    EXPECT_TRUE(log.messages()[0].starts_with(
        "API使用量CSVの書き込みに失敗: " + (blocker / "api_usage_log.csv").string() + " - "))
        << log.messages()[0];
    // A failed write must leave the record in the tracker.
    EXPECT_EQ(tracker.size(), 1u);
}

TEST(UsageCsvTest, SummaryOfWrittenFileSumsByMonthAndService) {
    TempFolder dir;
    const auto path = dir / "api_usage_log.csv";
    UsageTracker tracker = fixed_time_tracker();
    tracker.record("serper", 1, "q");
    tracker.record("gemini_output", 1'234'567, "分析", 2.5);
    tracker.append_csv(path);
    // Two appends put each record in the file twice, so every sum below covers two rows.
    tracker.append_csv(path);

    const UsageSummary summary = summarize_usage_csv(path);
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].first, "2025-01|Serper 検索");
    EXPECT_DOUBLE_EQ(summary[0].second.units, 2);
    EXPECT_DOUBLE_EQ(summary[0].second.jpy, 0.3);
    EXPECT_DOUBLE_EQ(summary[0].second.calls, 2);
    EXPECT_EQ(summary[1].first, "2025-01|Gemini 出力(思考含む)");
    EXPECT_DOUBLE_EQ(summary[1].second.units, 2 * 1'234'570.0);  // the file keeps six digits
    EXPECT_DOUBLE_EQ(summary[1].second.jpy, 750);
}

TEST(UsageCsvTest, SummaryFindsColumnsByNameAndCountsEmptyCellsAsZero) {
    TempFolder dir;
    // The columns are in another order, and unit, dollars and detail are absent. The first two
    // rows fall on either side of a month boundary, so they must not be summed together.
    const auto path = dir.write("usage.csv", kBom +
                                                 "サービス,日時,料金目安(円),使用量\r\n"
                                                 "Serper 検索,2025-01-31T23:59:59,0.150,1\r\n"
                                                 "Serper 検索,2025-02-01T00:00:00,,\r\n"
                                                 "Gemini 入力,2025-01-02T00:00:00,1.5,5000\r\n");
    const UsageSummary summary = summarize_usage_csv(path);
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0].first, "2025-01|Serper 検索");
    EXPECT_EQ(summary[1].first, "2025-02|Serper 検索");
    EXPECT_DOUBLE_EQ(summary[1].second.units, 0);
    EXPECT_DOUBLE_EQ(summary[1].second.jpy, 0);
    // A row with empty amounts still counts as a call.
    EXPECT_DOUBLE_EQ(summary[1].second.calls, 1);
    EXPECT_EQ(summary[2].first, "2025-01|Gemini 入力");
    EXPECT_DOUBLE_EQ(summary[2].second.units, 5000);
}

TEST(UsageCsvTest, SummaryErrors) {
    TempFolder dir;
    EXPECT_TRUE(summarize_usage_csv(dir / "missing.csv").empty());

    const auto bad = dir.write("bad.csv", kHeader + "2025-01-01T00:00:00,Serper 検索,abc,,,,\r\n");
    try {
        summarize_usage_csv(bad);
        FAIL() << "no error for a cell that is not a number";
    } catch (const UsageCsvError& e) {
        // The numbering starts at the first row after the header.
        EXPECT_STREQ(e.what(), "API使用量CSVの 1 件目の「使用量」が数値ではありません: abc");
    }
    // A quoted cell without its closing quote fails in parse_csv, before any row is summed.
    const auto unclosed = dir.write("unclosed.csv", kHeader + "2025-01-01T00:00:00,\"Serper");
    EXPECT_THROW(summarize_usage_csv(unclosed), CsvError);
}

}  // namespace
}  // namespace leadgen
