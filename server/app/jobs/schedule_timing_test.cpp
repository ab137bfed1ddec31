/*
 * Checks next_run, describe and valid_time against fixed local moments, so no result depends on
 * the clock. The first test steps through a table of frequency, weekday, time and current moment,
 * comparing each next run with an exact stamp. The second checks the Japanese wording of a
 * schedule and which time strings count as valid.
 */
#include "app/jobs/schedule_timing.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

using namespace std::chrono;

LocalMoment at(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return local_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

TEST(NextRun, DailyAndWeekly) {
    // 2026-12-14 is a Monday.
    const struct {
        const char* frequency;
        // Weekdays count from Monday as 0 to Sunday as 6. Daily rows ignore the value: 2026-12-31
        // is a Thursday (3), yet the expected run is Friday 2027-01-01.
        long long weekday;
        const char* time;
        LocalMoment after;
        const char* expected;
    } cases[] = {
        {"daily", 0, "07:00", at(2026, 12, 16, 6, 59, 59), "2026-12-16T07:00"},
        {"daily", 0, "07:00", at(2026, 12, 16, 7, 0, 0), "2026-12-17T07:00"},
        {"daily", 0, "07:00", at(2026, 12, 16, 7, 0, 30), "2026-12-17T07:00"},
        {"daily", 3, "23:59", at(2026, 12, 31, 23, 59), "2027-01-01T23:59"},
        {"weekly", 0, "07:00", at(2026, 12, 16, 10, 0), "2026-12-21T07:00"},
        {"weekly", 0, "07:00", at(2026, 12, 14, 6, 0), "2026-12-14T07:00"},
        {"weekly", 0, "07:00", at(2026, 12, 14, 8, 0), "2026-12-21T07:00"},
        {"weekly", 6, "00:00", at(2026, 12, 19, 12, 0), "2026-12-20T00:00"},
        {"monthly", 0, "09:30", at(2026, 12, 16, 10, 0), "2026-12-17T09:30"},  // read as daily
    };
    for (const auto& c : cases) {
        // The next run must lie strictly after the given moment: 06:59:59 still yields 07:00 the
        // same day, while 07:00:00 exactly moves on a day.
        EXPECT_EQ(next_run(c.frequency, c.weekday, c.time, c.after), c.expected)
            << c.frequency << " " << c.time << " after " << local_stamp(c.after);
    }
}

TEST(ScheduleTime, DescribeAndValidTimes) {
    db::Schedule weekly;
    weekly.frequency = "weekly";
    weekly.weekday = 0;
    weekly.time = "07:00";
    EXPECT_EQ(describe(weekly), "毎週月曜 07:00");
    weekly.weekday = 6;
    EXPECT_EQ(describe(weekly), "毎週日曜 07:00");
    db::Schedule daily;
    daily.time = "18:30";
    EXPECT_EQ(describe(daily), "毎日 18:30");

    for (const char* good : {"00:00", "07:00", "23:59"}) EXPECT_TRUE(valid_time(good)) << good;
    for (const char* bad : {"7:00", "24:00", "12:60", "12-00", "", "07:000", "ab:cd"}) {
        EXPECT_FALSE(valid_time(bad)) << bad;
    }
}

}  // namespace
}  // namespace kovanta
