/*
 * Exercises pricing, detail cutting, totals, incremental reading, locking and the summary text of
 * the tracker. Expected amounts follow from the default prices and a default rate of 150 yen per
 * dollar unless a test sets its own. Tests of the summary start capturing the "usage" logger
 * before they call log_summary.
 */
#include "leadgen/usage/usage_tracker.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "leadgen/log/logger.hpp"
#include "leadgen/text/utf8.hpp"
#include "testing/log_capture.hpp"

namespace leadgen {
namespace {

using kovanta::testing::LogCapture;

TEST(UsageTrackerTest, RecordPricesUnitsUnlessDollarsAreGiven) {
    UsageTracker tracker;
    tracker.record("serper", 3, "東京 印刷");
    // The given 0.25 takes the place of the price worked out from the 1000 units.
    tracker.record("gemini_input", 1000, "analysis", 0.25);
    tracker.record("smtp", 7);
    const auto records = tracker.records();
    ASSERT_EQ(records.size(), 3u);
    // 3 units at the default price of 0.001 each.
    EXPECT_DOUBLE_EQ(records[0].usd, 0.003);
    EXPECT_EQ(records[0].detail, "東京 印刷");
    EXPECT_DOUBLE_EQ(records[1].usd, 0.25);
    // "smtp" has no price, so its 7 units cost nothing but are still recorded.
    EXPECT_DOUBLE_EQ(records[2].usd, 0.0);
    EXPECT_TRUE(
        std::regex_match(records[0].timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
        << records[0].timestamp;
}

TEST(UsageTrackerTest, DetailIsCutTo200Characters) {
    std::string detail;
    // "検" takes three bytes in UTF-8, so a cut at 200 bytes would keep only 66 characters and
    // split the next one.
    for (int i = 0; i < 250; ++i) detail += "検";
    UsageTracker tracker;
    tracker.record("serper", 1, detail);
    const std::string stored = tracker.records()[0].detail;
    EXPECT_EQ(utf8_length(stored), 200u);
    EXPECT_EQ(stored, utf8_prefix(detail, 200));
}

TEST(UsageTrackerTest, MillionTokensEachWayAtDefaultPrices) {
    UsageTracker tracker;
    // A model that is not listed gets the default prices of 0.3 and 2.5 per million tokens.
    const auto [input, output] = tracker.pricing().gemini_prices("gemini-unlisted");
    tracker.record("gemini_input", 1'000'000, "", 1'000'000 * input);
    tracker.record("gemini_output", 1'000'000, "", 1'000'000 * output);
    // One million tokens each way cost 0.3 + 2.5 = 2.8 dollars, and at 150 yen per dollar that
    // makes 420 yen.
    EXPECT_NEAR(tracker.records()[0].usd + tracker.records()[1].usd, 2.8, 1e-12);
    EXPECT_NEAR(tracker.total_jpy(), 420.0, 1e-9);
}

TEST(UsageTrackerTest, TotalsKeepOrderOfFirstBooking) {
    UsageTracker tracker;
    tracker.record("serper", 1);
    tracker.record("gemini_input", 500);
    tracker.record("serper", 2);
    // The second "serper" entry joins the first, giving 2 calls and 1 + 2 = 3 units, and does not
    // move it behind "gemini_input".
    const auto totals = tracker.totals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].service, "serper");
    EXPECT_EQ(totals[0].calls, 2);
    EXPECT_DOUBLE_EQ(totals[0].units, 3);
    EXPECT_EQ(totals[1].service, "gemini_input");
    EXPECT_EQ(totals[1].calls, 1);
}

TEST(UsageTrackerTest, RecordsSinceGivesEachEntryOnce) {
    UsageTracker tracker;
    tracker.record("serper", 1, "a");
    // The position is taken after "a", so the next read starts with "b".
    std::size_t seen = tracker.size();
    tracker.record("serper", 1, "b");
    tracker.record("nta", 1, "c");
    const auto fresh = tracker.records_since(seen);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].detail, "b");
    EXPECT_EQ(fresh[1].detail, "c");
    EXPECT_TRUE(tracker.records_since(tracker.size()).empty());
}

TEST(UsageTrackerTest, ConcurrentBookingsAreAllKept) {
    UsageTracker tracker;
    std::vector<std::thread> threads;
    // Four threads add 2000 records each; an unguarded append could lose some of the 8000.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&tracker] {
            for (int i = 0; i < 2000; ++i) tracker.record("serper", 1);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(tracker.size(), 8000u);
    // All threads use one service, so a single total holds every unit.
    EXPECT_DOUBLE_EQ(tracker.totals()[0].units, 8000);
}

TEST(UsageTrackerTest, SummaryOfEmptyTrackerIsOneLine) {
    LogCapture log(get_logger("usage"));
    UsageTracker().log_summary();
    EXPECT_EQ(log.messages(), std::vector<std::string>{"API使用量: なし"});
}

TEST(UsageTrackerTest, SummaryFormat) {
    PricingConfig pricing;
    // Round figures keep the amounts easy to trace: 3 credits at 0.5 dollars are 1.5 dollars, or
    // 150 yen.
    pricing.usd_jpy = 100;
    pricing.serper_usd_per_credit = 0.5;
    UsageTracker tracker(pricing);
    tracker.record("serper", 1, "q1");
    tracker.record("gemini_input", 1'234'567, "analysis", 0.25);
    tracker.record("serper", 2, "q2");
    // Without a table entry, "custom" is shown under its key with the general unit word and a cost
    // of zero.
    tracker.record("custom", 3);
    tracker.set_balance("serper", "残り 2,500 クレジット");

    LogCapture log(get_logger("usage"));
    tracker.log_summary();
    // The 13 and 16 spaces fill labels of 9 and 6 characters up to 22. The services appear in the
    // order of first recording, and the total is 150 + 25 = 175 yen.
    const std::vector<std::string> expected = {
        "---- API使用量と料金の目安（1ドル=100円で換算）----",
        "  Serper 検索" + std::string(13, ' ') +
            "    2回 /          3 クレジット / 約   150.0円 ($1.5000)",
        "  Gemini 入力" + std::string(13, ' ') +
            "    1回 /  1,234,567 トークン / 約    25.0円 ($0.2500)",
        "  custom" + std::string(16, ' ') + "    1回 /          3 単位 / 約     0.0円 ($0.0000)",
        "  合計: 約175.0円",
        "  残高(Serper 検索): 残り 2,500 クレジット",
    };
    EXPECT_EQ(log.messages(), expected);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, spdlog::level::info);
}

}  // namespace
}  // namespace leadgen
