/*
 * Checks the reading of Retry-After values from one table, with numbers, dates and unreadable text
 * side by side. The current time is passed in, so the date cases do not depend on the clock.
 */
#include "leadgen/net/retry_after.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace leadgen {
namespace {

TEST(RetryAfterSeconds, NumbersAndDates) {
    // 2024-06-01 12:00:00 UTC
    const auto now = std::chrono::system_clock::from_time_t(1717243200);
    // Dates count from noon: 12:00:30 gives 30, an hour earlier gives 0 and a day later is cut to
    // 120. The last three date forms are the ones HTTP allows.
    const struct {
        std::string value;
        std::optional<double> expected;
    } cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0", 0.0},
        {" 5 ", 5.0},
        {"1.5", 1.5},
        {"+7", 7.0},
        {"600", 120.0},
        {"-3", 0.0},
        {"nan", std::nullopt},
        {"soon", std::nullopt},
        {"5 seconds", std::nullopt},
        {"Sat, 01 Jun 2024 12:00:30 GMT", 30.0},
        {"Sat, 01 Jun 2024 11:00:00 GMT", 0.0},
        {"Sun, 02 Jun 2024 12:00:00 GMT", 120.0},
        {"Saturday, 01-Jun-24 12:01:00 GMT", 60.0},
        {"Sat Jun  1 12:00:10 2024", 10.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(retry_after_seconds(c.value, now), c.expected) << "'" << c.value << "'";
    }
}

}  // namespace
}  // namespace leadgen
