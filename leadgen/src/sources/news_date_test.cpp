/*
 * Checks normalize_date against a fixed today of 2026-03-10, with one table row per way of writing
 * a date.
 */
#include "leadgen/sources/news_date.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(NormalizeDate, Cases) {
    using namespace std::chrono;
    const year_month_day today{year(2026), month(3), day(10)};
    struct Case {
        const char* text;
        const char* expected;
    };
    // The relative rows include crossings into February, which has 28 days in 2026: 12 days back
    // is 02-26. The last row has nine digits, so it is read as a number and then refused as too
    // many days.
    const Case cases[] = {
        {"2026年1月5日", "2026-01-05"},
        {"2025/12/31", "2025-12-31"},
        {"2026.2.3 10:00", "2026-02-03"},
        {"2026-13-45", "2026-13-45"},  // taken as written
        {"２０２６年１月５日", "2026-01-05"},
        {"3 日前", "2026-03-07"},
        {"12日前", "2026-02-26"},
        {"1 day ago", "2026-03-09"},
        {"10 DAYS AGO", "2026-02-28"},
        {"2 weeks ago", "2026-02-24"},
        {"1週間前", "2026-03-03"},
        {"5 時間前", "2026-03-10"},
        {"30分前", "2026-03-10"},
        {"45 mins ago", "2026-03-10"},
        {"1 Hour ago", "2026-03-10"},
        {"先月", ""},
        {"", ""},
        {"   ", ""},
        {"999999999 日前", ""},  // beyond any calendar
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_date(c.text, today), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace leadgen
