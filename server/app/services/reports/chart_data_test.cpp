/*
 * Pins the axis scale and the grouping of daily rows, above all at the edges where days become
 * weeks and labels are turned. The chart cases use generated runs of consecutive days with known
 * values, so the expected sums can be worked out by hand.
 */
#include "app/services/reports/chart_data.hpp"

#include <gtest/gtest.h>

namespace kovanta::reports {
namespace {

// Covers both sides of a step change (5 and 6, 25 and 26), zero and a negative top. For 11 the
// step is 3 and the axis ends at 12.
TEST(WholeNumberAxis, StepAndTop) {
    const struct {
        long long top, step, max;
    } cases[] = {
        {0, 1, 1},   {1, 1, 1},   {5, 1, 5},   {6, 2, 6},        {7, 2, 8},
        {11, 3, 12}, {25, 5, 25}, {26, 6, 30}, {999, 200, 1000}, {-3, 1, 1},
    };
    for (const auto& c : cases) {
        const ValueAxis axis = whole_number_axis(c.top);
        EXPECT_EQ(axis.step, c.step) << c.top;
        EXPECT_EQ(axis.max, c.max) << c.top;
    }
}

// Leads, calls and appointments get different constants and mails the row's index, so two series
// swapped by mistake show up in the sums.
std::vector<DailyRow> days_from(int year, unsigned month, unsigned first_day, size_t count) {
    std::vector<DailyRow> rows;
    std::chrono::sys_days d{
        Date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{first_day}}};
    for (size_t i = 0; i < count; ++i, d += std::chrono::days{1}) {
        rows.push_back(DailyRow{.date = iso_date(d),
                                .leads = 1,
                                .calls = 2,
                                .appointments = 3,
                                .mails = static_cast<long long>(i)});
    }
    return rows;
}

// The pairs 14 and 15, and 31 and 32, sit on the two limits. 32 days from Wednesday the 1st touch
// 5 weeks, but from Sunday the 5th they touch 6, because that Sunday is a week of its own. The
// runs of 367 days show that weekly labels are turned too.
TEST(DailyChart, DaysUpToThirtyOneThenWeeksFromMonday) {
    const struct {
        unsigned first_day;  // of January 2025; the 1st is a Wednesday, the 5th a Sunday
        size_t days;
        size_t categories;
        bool weekly;
        bool turned;
    } cases[] = {
        {1, 1, 1, false, false},  {1, 14, 14, false, false}, {1, 15, 15, false, true},
        {1, 31, 31, false, true}, {1, 32, 5, true, false},   {5, 32, 6, true, false},
        {1, 367, 53, true, true}, {5, 367, 54, true, true},
    };
    for (const auto& c : cases) {
        const DailyChart chart = daily_chart(days_from(2025, 1, c.first_day, c.days));
        EXPECT_EQ(chart.labels.size(), c.categories) << c.first_day << "+" << c.days;
        EXPECT_EQ(chart.weekly, c.weekly) << c.first_day << "+" << c.days;
        EXPECT_EQ(chart.turned_labels, c.turned) << c.first_day << "+" << c.days;
        for (const auto& s : chart.series)
            EXPECT_EQ(s.size(), c.categories) << c.first_day << "+" << c.days;
    }
}

TEST(DailyChart, WeeksAreSummedUnderTheirMonday) {
    // Wednesday 2025-01-01 to Saturday 2025-02-01: the first week starts on Monday 2024-12-30.
    const DailyChart chart = daily_chart(days_from(2025, 1, 1, 32));
    // 12/30 comes first although 01/06 is smaller as text, since the weeks are ordered by the full
    // date.
    EXPECT_EQ(chart.labels,
              (std::vector<std::string>{"12/30", "01/06", "01/13", "01/20", "01/27"}));
    // calls, appointments, mails, leads: 5 days in the first week, mails 0+1+2+3+4.
    EXPECT_EQ(chart.series[0].front(), 10);
    EXPECT_EQ(chart.series[1].front(), 15);
    EXPECT_EQ(chart.series[2].front(), 10);
    EXPECT_EQ(chart.series[3].front(), 5);
    EXPECT_EQ(chart.series[3].back(), 6);  // Monday 01-27 to Saturday 02-01
}

TEST(DailyChart, DaysAreLabelledMonthSlashDay) {
    const DailyChart chart = daily_chart(days_from(2024, 12, 31, 2));
    EXPECT_EQ(chart.labels, (std::vector<std::string>{"12/31", "01/01"}));
    // The mails are the row indexes, so this also shows that the days keep their order.
    EXPECT_EQ(chart.series[2], (std::vector<long long>{0, 1}));
}

TEST(DailyChart, NoRowsGiveOneEmptyCategory) {
    const DailyChart chart = daily_chart({});
    EXPECT_EQ(chart.labels, (std::vector<std::string>{""}));
    for (const auto& s : chart.series) EXPECT_EQ(s, (std::vector<long long>{0}));
}

}  // namespace
}  // namespace kovanta::reports
