/*
 * Checks in_window against a table of cases in JSON and against its own defaults for missing
 * hours.
 */
#include "app/services/send_queue/send_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kovanta {
namespace {

// "YYYY-MM-DDTHH:MM" as a local moment.
LocalMoment at(const std::string& stamp) {
    using namespace std::chrono;
    // Reads by fixed position, so the parts need their leading zeros: "2025-06-07T09:00" has the
    // month at 5, the day at 8 and the hour at 11.
    const year_month_day day{
        year{std::stoi(stamp.substr(0, 4))},
        month{static_cast<unsigned>(std::stoi(stamp.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(stamp.substr(8, 2)))}};
    return local_days{day} + hours{std::stoi(stamp.substr(11, 2))} +
           minutes{std::stoi(stamp.substr(14, 2))};
}

// The interface runs the same table (ui/src/lib/send-window.test.ts): the times it shows are the
// times this window opens.
TEST(SendWindow, SharedTableOfCases) {
    std::ifstream in(std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "cases" /
                     "send_window.json");
    const auto table = nlohmann::json::parse(in);
    // A table cut down to nothing would otherwise pass without checking anything.
    ASSERT_GT(table.at("cases").size(), 10u);
    for (const auto& c : table.at("cases")) {
        EXPECT_EQ(in_window(c.at("rules"), at(c.at("at").get<std::string>())),
                  c.at("open").get<bool>())
            << c.at("name").get<std::string>();
    }
}

TEST(SendWindow, MissingHoursCountAsNineToEighteen) {
    const auto rules = nlohmann::json::object();
    EXPECT_FALSE(in_window(rules, at("2025-06-06T08:59")));
    // June 7, 2025 is a Saturday: without weekdaysOnly in the rules, the weekend is open.
    EXPECT_TRUE(in_window(rules, at("2025-06-07T09:00")));
    EXPECT_FALSE(in_window(rules, at("2025-06-06T18:00")));
}

}  // namespace
}  // namespace kovanta
