/*
 * Checks what build_report counts and how it words the results, and rate_text on its own. The
 * tests put records with chosen time stamps in through a ReportFixture, build the report for a
 * range of days and compare the returned ReportData. They go through the fixture's report(),
 * except where another tenant or a fixed output time is needed: there the test opens a read unit
 * of work and calls build_report itself. Summary rows are looked up by label, so only the
 * empty-day test depends on their order.
 */
#include "app/services/reports/collect.hpp"

#include <gtest/gtest.h>

#include "app/access/activity_log.hpp"
#include "app/services/reports/report_fixture.hpp"
#include "platform/local_time.hpp"

namespace kovanta::reports {
namespace {

using testing::ReportFixture;

// Returns a reference into `data`, so the report must outlive its use. An unknown label throws,
// which fails the test at once instead of comparing a made-up row.
const SummaryRow& row(const ReportData& data, const std::string& label) {
    for (const auto& r : data.summary) {
        if (r.label == label) return r;
    }
    throw std::runtime_error("no summary row " + label);
}

TEST(BuildReport, EmptyDayGivesZerosAndDashes) {
    ReportFixture f;
    const ReportData data = f.report("2025-03-10", "2025-03-10");

    EXPECT_EQ(iso_date(data.start), "2025-03-10");
    EXPECT_EQ(iso_date(data.end), "2025-03-10");
    const char* labels[] = {"新規リード",   "架電", "アポ獲得", "メール送信",
                            "フォーム送信", "受注", "配信停止", "API料金（目安）"};
    // ASSERT, not EXPECT: the loop below indexes eight rows and must not run on a shorter list.
    ASSERT_EQ(data.summary.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(data.summary[i].label, labels[i]);
        EXPECT_EQ(data.summary[i].number, 0) << labels[i];
    }
    // Without calls both rates would divide by 0, so the notes carry a dash rather than "0.0%".
    EXPECT_EQ(row(data, "架電").note, "つながった率 —（不在・番号違いを除く）");
    EXPECT_EQ(row(data, "アポ獲得").note, "架電あたり —");
    EXPECT_EQ(row(data, "メール送信").note, "送信失敗・返送 0 件");

    ASSERT_EQ(data.daily.size(), 1u);
    EXPECT_EQ(data.daily[0].date, "2025-03-10");
    EXPECT_EQ(daily_counts(data.daily[0]), (std::array<long long, 4>{0, 0, 0, 0}));

    ASSERT_EQ(data.users.size(), 1u);  // the active user, with zeros
    EXPECT_EQ(data.users[0].user, f.user());
    EXPECT_EQ(data.users[0].total, 0);
    EXPECT_TRUE(data.call_results.empty());
    EXPECT_TRUE(data.sources.empty());
    ASSERT_EQ(data.statuses.size(), 6u);
    // The status table covers companies whatever their date, which is why the host company shows
    // up on a day without new leads.
    EXPECT_EQ(data.statuses[5], CountRow("対象外", 1));  // the fixture's host company
}

TEST(BuildReport, RangeIsFirstDayMidnightUpToTheDayAfterLast) {
    ReportFixture f;
    // One stamp on each side of both limits. Only the middle two lie in ["2025-03-10T00:00",
    // "2025-03-12T00:00"), so each count must be 2; an included end would make it 3.
    for (const char* at :
         {"2025-03-09T23:59", "2025-03-10T00:00", "2025-03-11T23:59", "2025-03-12T00:00"}) {
        f.call(at, "佐藤", "受付");
        f.company(at);
        f.mail(at, "送信済み");
        f.activity(at, "佐藤", "メモ");
        // The cost row is a sum, not a count: two usages of 1.0 inside the range also give 2, so
        // the loop below can treat it like the others.
        f.usage(at, 1.0);
    }
    const ReportData data = f.report("2025-03-10", "2025-03-11");
    for (const char* label : {"新規リード", "架電", "メール送信", "API料金（目安）"}) {
        EXPECT_EQ(row(data, label).number, 2) << label;
    }
    ASSERT_EQ(data.daily.size(), 2u);
    // The 0 stands for appointments: a call with the result 受付 is not one.
    EXPECT_EQ(daily_counts(data.daily[0]), (std::array<long long, 4>{1, 1, 0, 1}));
    EXPECT_EQ(daily_counts(data.daily[1]), (std::array<long long, 4>{1, 1, 0, 1}));
    EXPECT_EQ(data.users[0].user, "佐藤");
    // The total counts the two notes only. The two calls by the same user in the range do not add
    // to it.
    EXPECT_EQ(data.users[0].total, 2);
}

TEST(BuildReport, CallRatesAndResults) {
    ReportFixture f;
    f.call("2025-03-10T09:00", "佐藤", "不在");
    f.call("2025-03-10T10:00", "佐藤", "番号違い");
    f.call("2025-03-11T11:00", "佐藤", "アポ獲得");
    const ReportData data = f.report("2025-03-10", "2025-03-11");

    EXPECT_EQ(row(data, "架電").number, 3);
    // 不在 and 番号違い drop out of the numerator but stay in the divisor: 3 calls less 2 leave 1, and 1
    // ÷ 3 is 33.3%. Taking them out of the divisor too would give 100.0%.
    EXPECT_EQ(row(data, "架電").note, "つながった率 33.3%（不在・番号違いを除く）");
    EXPECT_EQ(row(data, "アポ獲得").number, 1);
    EXPECT_EQ(row(data, "アポ獲得").note, "架電あたり 33.3%");
    EXPECT_EQ(data.daily[0].calls, 2);
    EXPECT_EQ(data.daily[1].appointments, 1);
    // Equal counts keep the order in which results first occurred.
    EXPECT_EQ(data.call_results,
              (std::vector<CountRow>{{"不在", 1}, {"番号違い", 1}, {"アポ獲得", 1}}));
}

TEST(BuildReport, RateText) {
    // {0, 0} and {0, 7} differ on purpose: no base gives a dash, a real zero rate gives "0.0%". 2
    // ÷ 3 shows that the decimal is rounded, not cut off.
    const struct {
        long long n, d;
        const char* text;
    } cases[] = {{0, 0, "—"}, {1, 3, "33.3%"}, {2, 3, "66.7%"}, {3, 3, "100.0%"}, {0, 7, "0.0%"}};
    for (const auto& c : cases) EXPECT_EQ(rate_text(c.n, c.d), c.text) << c.n << "/" << c.d;
}

TEST(BuildReport, CostRoundsHalvesToEven) {
    // 2.5 goes down to 2 and 3.5 up to 4, where rounding halves up would give 3 and 4. These
    // amounts are exact in binary, so the ties are real ones; 2.51 lies just above a tie and gives
    // 3. No usage at all gives 0.
    const struct {
        std::vector<double> jpy;
        long long shown;
    } cases[] = {{{2.5}, 2}, {{3.5}, 4}, {{1.25, 1.25}, 2}, {{0.4}, 0}, {{2.51}, 3}, {{}, 0}};
    for (const auto& c : cases) {
        // A new fixture for each case, so that the costs of earlier cases do not add up.
        ReportFixture f;
        for (double jpy : c.jpy) f.usage("2025-03-10T12:00", jpy);
        // row() refers into a temporary report here, which lives until the comparison is done.
        EXPECT_EQ(row(f.report("2025-03-10", "2025-03-10"), "API料金（目安）").number, c.shown)
            << ::testing::PrintToString(c.jpy);
    }
}

TEST(BuildReport, MailsCountSentAndFailedEmailsOnly) {
    ReportFixture f;
    f.mail("2025-03-10T09:00", "送信済み");
    f.mail("2025-03-10T09:30", "送信済み");
    f.mail("2025-03-10T10:00", "失敗");  // bounced: keeps its sending time
    // Sent, but through the form channel: it must not raise the mail count.
    f.mail("2025-03-10T11:00", "送信済み", "form");
    f.mail("2025-03-10T12:00", "送信停止");
    f.mail("", "下書き");
    const ReportData data = f.report("2025-03-10", "2025-03-10");
    EXPECT_EQ(row(data, "メール送信").number, 2);
    // The failed mail appears in this note only; the count above and the daily row stay at 2.
    EXPECT_EQ(row(data, "メール送信").note, "送信失敗・返送 1 件");
    EXPECT_EQ(data.daily[0].mails, 2);
}

TEST(BuildReport, ActivitiesMakeTheUserRows) {
    ReportFixture f;
    f.add_user("山田", true);
    // Inactive and without activity, so no row; an active user gets one even with zeros.
    f.add_user("退職者", false);
    const std::string at = "2025-03-10T10:00";
    f.activity(at, "鈴木", "メール承認");
    f.activity(at, "鈴木", "ステータス変更", "未着手 → 受注");
    f.activity(at, "高橋", "フォーム送信");
    f.activity(at, "高橋", "ステータス変更", "未着手 → 商談中");
    f.activity(at, kSystemUser, "ステータス変更", "商談中 → 受注");
    f.activity(at, kSystemUser, "配信停止");
    f.activity(at, kSystemUser, "フォーム送信");
    f.call(at, "山田", "アポ獲得");
    const ReportData data = f.report("2025-03-10", "2025-03-10");

    // 鈴木 and 高橋 tie on total: name order by code point (U+9234 before U+9AD8). No row for
    // システム or the inactive user.
    const char* order[] = {"鈴木", "高橋", "山田", f.user().c_str()};
    ASSERT_EQ(data.users.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(data.users[i].user, order[i]) << i;
    // Calls, appointments, mail approvals, forms, status changes, changes to 受注, total. 鈴木 has one
    // approval and one change to 受注, so the total is 2: the change fills two columns but counts
    // once.
    EXPECT_EQ(user_counts(data.users[0]), (std::array<long long, 7>{0, 0, 1, 0, 1, 1, 2}));
    EXPECT_EQ(user_counts(data.users[1]), (std::array<long long, 7>{0, 0, 0, 1, 1, 0, 2}));
    // A call fills the first two columns but leaves the total at 0, which places 山田 below the
    // users with activities.
    EXPECT_EQ(user_counts(data.users[2]), (std::array<long long, 7>{1, 1, 0, 0, 0, 0, 0}));

    // The summary counts every actor, システム included.
    EXPECT_EQ(row(data, "受注").number, 2);
    EXPECT_EQ(row(data, "フォーム送信").number, 2);
    EXPECT_EQ(row(data, "配信停止").number, 1);
}

TEST(BuildReport, StatusesNowAndSourcesOfTheRange) {
    ReportFixture f;
    // Created before the range: counts under 受注 in the statuses, but neither as a new lead nor as
    // a source.
    f.company("2024-12-01T10:00", "CSV取込", "受注");
    f.company("2025-03-10T10:00", "ニュース", "商談中");
    f.company("2025-03-10T11:00", "マップ検索", "未着手");
    f.company("2025-03-10T12:00", "マップ検索", "未着手");
    f.company("2025-03-10T13:00", "ニュース", "保留");  // not one of the six
    // No status given: this company is the third under 未着手.
    f.company("2025-03-10T14:00", "国税庁API");
    const ReportData data = f.report("2025-03-10", "2025-03-10");

    EXPECT_EQ(data.statuses, (std::vector<CountRow>{{"未着手", 3},
                                                    {"アプローチ中", 0},
                                                    {"商談中", 1},
                                                    {"受注", 1},
                                                    {"失注", 0},
                                                    {"対象外", 1}}));
    EXPECT_EQ(data.sources,
              (std::vector<CountRow>{{"ニュース", 2}, {"マップ検索", 2}, {"国税庁API", 1}}));
    // The 保留 company is a lead and a source although no status row shows it.
    EXPECT_EQ(row(data, "新規リード").number, 5);
}

TEST(BuildReport, LongRangeListsEveryDay) {
    ReportFixture f;
    f.call("2025-02-01T10:00", "佐藤", "受付");
    const ReportData data = f.report("2025-01-31", "2025-03-03");
    // 1 day of January, 28 of February and 3 of March make 32, so index 29 is March 1.
    ASSERT_EQ(data.daily.size(), 32u);
    EXPECT_EQ(data.daily.front().date, "2025-01-31");
    EXPECT_EQ(data.daily[1].date, "2025-02-01");
    EXPECT_EQ(data.daily[1].calls, 1);
    EXPECT_EQ(data.daily[29].date, "2025-03-01");
    EXPECT_EQ(data.daily.back().date, "2025-03-03");
}

TEST(BuildReport, OtherTenantsAndMalformedStampsStayOut) {
    ReportFixture f;
    // As text, "X" sorts after "0" and "2025-03-1" before "2025-03-2", so the stamp falls between
    // the limits for March 10 to 19.
    f.call("2025-03-1X", "佐藤", "受付");  // sorts inside the range, names no day
    db::Tenant other = f.tenant();
    other.id = new_id();
    other.name = "別の会社";
    // The lambda ends the read unit of work before the next report is built.
    const ReportData data = [&] {
        db::UnitOfWork uow(f.pool(), db::UnitOfWork::Mode::kRead);
        return build_report(uow, other, testing::day("2025-03-10"), testing::day("2025-03-19"));
    }();
    EXPECT_EQ(data.tenant, "別の会社");
    EXPECT_EQ(row(data, "架電").number, 0);
    EXPECT_EQ(data.statuses[5].second, 0);

    const ReportData own = f.report("2025-03-10", "2025-03-19");
    // The summary counts the malformed stamp, but no day matches it, so the daily rows add up to
    // 0.
    EXPECT_EQ(row(own, "架電").number, 1);
    long long daily_calls = 0;
    for (const auto& d : own.daily) daily_calls += d.calls;
    EXPECT_EQ(daily_calls, 0);
}

TEST(BuildReport, GeneratedAtIsLocalTimeWithABlank) {
    ReportFixture f;
    db::UnitOfWork uow(f.pool(), db::UnitOfWork::Mode::kRead);
    // Built from local fields, so the expected text holds in any time zone. Months count from 0
    // and years from 1900; the one-digit day, hour and minute show the padding with zeros.
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 9;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_isdst = -1;
    const auto now = platform::from_local_tm(local);
    const ReportData data =
        build_report(uow, f.tenant(), testing::day("2025-01-01"), testing::day("2025-01-01"), now);
    EXPECT_EQ(data.generated_at, "2025-01-09 07:05");
}

}  // namespace
}  // namespace kovanta::reports
