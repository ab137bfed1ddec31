/*
 * Turns the daily rows of a report into chart categories and works out a whole-number scale for
 * the value axis. Short ranges keep one category per row; longer ones are summed by week first.
 * Every category adds one label and one value to each series, so all of them stay the same length.
 */
#include "app/services/reports/chart_data.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace kovanta::reports {

namespace {

// Rounds up for n >= 0 and d > 0: 6 over 5 gives (6 + 4) / 5 = 2.
long long ceil_div(long long n, long long d) { return (n + d - 1) / d; }

// "YYYY-MM-DD" of the Monday of the ISO week that holds `date`; the text itself when unreadable.
std::string monday_of(const std::string& date) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(date.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return date;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                          std::chrono::day{d}};
    if (!ymd.ok()) return date;
    const std::chrono::sys_days day{ymd};
    const std::chrono::weekday wd{day};
    // Weekday differences run from 0 to 6, so a Sunday goes back six days: 2025-01-05 gives
    // 2024-12-30.
    return iso_date(day - (wd - std::chrono::Monday));
}

std::string month_day(const std::string& date) {
    if (date.size() < 10) return date;
    return date.substr(5, 2) + "/" + date.substr(8, 2);
}

void add_category(DailyChart& chart, const std::string& label, const DailyRow& row) {
    chart.labels.push_back(label);
    chart.series[0].push_back(row.calls);
    chart.series[1].push_back(row.appointments);
    chart.series[2].push_back(row.mails);
    chart.series[3].push_back(row.leads);
}

}  // namespace

ValueAxis whole_number_axis(long long top) {
    top = std::max(top, 0LL);
    const long long step = std::max(1LL, ceil_div(top, 5));
    // For 26 the step is 6 and the top 30. For 0 the outer max keeps one step, so the axis never
    // has zero length.
    return {step, std::max(step, ceil_div(top, step) * step)};
}

DailyChart daily_chart(const std::vector<DailyRow>& daily) {
    DailyChart chart;
    if (daily.empty()) {
        add_category(chart, "", DailyRow{});
    } else if (daily.size() <= kMaxDailyCategories) {
        for (const auto& row : daily) add_category(chart, month_day(row.date), row);
    } else {
        chart.weekly = true;
        // The key keeps the year, so 2024-12-30 sorts before 2025-01-06; the labels are shortened
        // only afterwards.
        std::map<std::string, DailyRow> weeks;  // ordered by the Monday's ISO date
        for (const auto& row : daily) {
            DailyRow& week = weeks[monday_of(row.date)];
            week.leads += row.leads;
            week.calls += row.calls;
            week.appointments += row.appointments;
            week.mails += row.mails;
        }
        for (const auto& [monday, week] : weeks) add_category(chart, month_day(monday), week);
    }
    chart.turned_labels = chart.labels.size() > kMaxLevelLabels;
    return chart;
}

}  // namespace kovanta::reports
