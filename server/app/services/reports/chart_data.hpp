#pragma once
// What the PDF charts show, worked out apart from drawing them.
#include <array>
#include <string>
#include <vector>

#include "app/services/reports/report_data.hpp"

namespace kovanta::reports {

// A value axis of whole numbers from 0 to `max` in steps of `step`.
struct ValueAxis {
    long long step = 1;
    long long max = 1;
};

// step = max(1, ⌈top ÷ 5⌉); max = max(step, ⌈top ÷ step⌉ × step). `top` below 0 counts as 0.
ValueAxis whole_number_axis(long long top);

// Ranges longer than this are drawn as weekly sums.
inline constexpr size_t kMaxDailyCategories = 31;
// More categories than this get their labels turned by 45 degrees.
inline constexpr size_t kMaxLevelLabels = 14;

struct DailyChart {
    std::vector<std::string> labels;  // "MM/DD" of the day, or of the week's Monday
    // Per series, in drawing order: calls, appointments, mails, leads.
    std::array<std::vector<long long>, 4> series;
    bool weekly = false;
    bool turned_labels = false;
};

// The categories of the daily chart: one per row, or one per week (keyed by its Monday, sorted)
// when there are more than kMaxDailyCategories rows. No rows give one empty category of zeros.
DailyChart daily_chart(const std::vector<DailyRow>& daily);

}  // namespace kovanta::reports
