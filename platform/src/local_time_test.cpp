#include "platform/local_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

// Japan's zone written as a POSIX rule, so the test needs no time-zone database.
class LocalTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", "JST-9", 1);
        ::tzset();
    }
    void TearDown() override {
        saved_.empty() ? ::unsetenv("TZ") : ::setenv("TZ", saved_.c_str(), 1);
        ::tzset();
    }
    std::string saved_;
};

// 2026-03-31 15:04:05 UTC, which is already April 1st in Japan.
const Clock::time_point kMoment = Clock::from_time_t(1774969445);

TEST_F(LocalTimeTest, FormatsInTheLocalZone) {
    EXPECT_EQ(format_local(kMoment, "%Y-%m-%dT%H:%M:%S"), "2026-04-01T00:04:05");
    EXPECT_EQ(format_local(kMoment, "kovanta-%Y%m%d-%H%M.db"), "kovanta-20260401-0004.db");
}

TEST_F(LocalTimeTest, DateIsTheLocalCalendarDay) {
    EXPECT_EQ(local_date(kMoment),
              std::chrono::year_month_day(std::chrono::year(2026) / std::chrono::April / 1));
}

TEST_F(LocalTimeTest, BrokenDownTimeGoesBackToTheSameMoment) {
    EXPECT_EQ(from_local_tm(local_tm(kMoment)), kMoment);
    std::tm next_day = local_tm(kMoment);
    next_day.tm_mday += 30;  // out of range: normalised into May
    EXPECT_EQ(format_local(from_local_tm(next_day), "%Y-%m-%d"), "2026-05-01");
}

TEST_F(LocalTimeTest, TooLongAResultIsEmpty) {
    EXPECT_EQ(format_local(kMoment, std::string(80, 'x').c_str()), "");
}

}  // namespace
}  // namespace platform
