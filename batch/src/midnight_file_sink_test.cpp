/*
 * Checks the sink by handing it messages that carry chosen times, so a change of day needs no
 * waiting. Each test fills its own temporary folder, sends one or two lines through `write_at` and
 * then looks at the names and contents of the files left behind.
 */
#include "midnight_file_sink.hpp"

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "platform/local_time.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::batch {
namespace {

using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
using std::chrono::hours;

std::chrono::system_clock::time_point local_noon(int year, int month, int day) {
    std::tm local{};
    // `std::tm` counts years from 1900 and months from 0, so 2026-01-04 is stored as 126, 0, 4.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // A negative value means "unknown" to the C library; the 0 left by `{}` would claim that
    // summer time is not in force.
    local.tm_isdst = -1;
    return platform::from_local_tm(local);
}

void write_at(spdlog::sinks::sink& sink, std::chrono::system_clock::time_point when,
              const std::string& text) {
    spdlog::details::log_msg msg(when, spdlog::source_loc{}, "batch", spdlog::level::info, text);
    sink.log(msg);
    // The tests read the file while the sink is still open, so the line must have left its buffer.
    sink.flush();
}

TEST(MidnightFileSinkTest, StartsANewFileAtMidnightAndNamesTheOldOneByItsDay) {
    TempFolder dir;
    const auto file = dir / "pipeline.log";
    MidnightFileSink sink(file, 30);
    const auto today = std::chrono::system_clock::now();
    write_at(sink, today, "today");
    write_at(sink, next_local_midnight(today) + hours(1), "tomorrow");

    const auto moved = dir / ("pipeline.log." + platform::format_local(today, "%Y-%m-%d"));
    ASSERT_TRUE(std::filesystem::exists(moved));
    EXPECT_NE(read_file(moved).find("today"), std::string::npos);
    EXPECT_EQ(read_file(file).find("today"), std::string::npos);
    EXPECT_NE(read_file(file).find("tomorrow"), std::string::npos);
}

TEST(MidnightFileSinkTest, KeepsOnlyTheNewestOldFiles) {
    TempFolder dir;
    for (int day = 1; day <= 4; ++day)
        dir.write("pipeline.log.2025-12-0" + std::to_string(day), "x");
    dir.write("pipeline.log.keep-me", "not a dated file");
    MidnightFileSink sink(dir / "pipeline.log", 2);
    const auto now = std::chrono::system_clock::now();
    write_at(sink, now, "a");
    write_at(sink, next_local_midnight(now) + hours(1), "b");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Five dated files exist after the rollover, today's included; keeping 2 drops 2025-12-01 to
    // 03. `names[2]` goes unchecked because it carries the current date.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "pipeline.log");
    EXPECT_EQ(names[1], "pipeline.log.2025-12-04");  // the newest old one besides today's
    EXPECT_EQ(names[3], "pipeline.log.keep-me");
}

TEST(MidnightFileSinkTest, AFileLeftFromAnEarlierDayIsMovedAsideByTheFirstLine) {
    TempFolder dir;
    const auto file = dir.write("pipeline.log", "yesterday's line\n");
    const auto yesterday = local_noon(2026, 1, 4);
    // Done before the sink opens the file, so that the leftover already looks like one from 4
    // January.
    std::filesystem::last_write_time(
        file, std::chrono::file_clock::from_sys(
                  std::chrono::time_point_cast<std::chrono::file_clock::duration>(yesterday)));
    MidnightFileSink sink(file, 30);
    write_at(sink, local_noon(2026, 1, 5), "today");
    EXPECT_EQ(read_file(dir / "pipeline.log.2026-01-04"), "yesterday's line\n");
    EXPECT_NE(read_file(file).find("today"), std::string::npos);
}

}  // namespace
}  // namespace kovanta::batch
