/*
 * Compares the computed holidays with a published list and checks how rest days extend them. The
 * list is read from a tab-separated file into a map keyed by ISO date, and the computed days are
 * put in the same form, so both can be compared by text.
 */
#include "app/policy/holidays.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kovanta {
namespace {

using namespace std::chrono;

// Zero padding matters: the text serves as the map key and must equal the file's dates exactly.
std::string iso(year_month_day d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return text;
}

// date → name of every row of the government's list.
std::map<std::string, std::string> published() {
    std::ifstream in(std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "holidays" / "holidays.tsv");
    std::map<std::string, std::string> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return rows;
}

TEST(Holidays, ReproduceThePublishedListBothWays) {
    const auto rows = published();
    // A file that cannot be opened yields an empty map; stopping here keeps that from looking like
    // a comparison.
    ASSERT_EQ(rows.size(), 1067u);
    std::map<std::string, std::string> computed;
    // The years must span the same range as the list, or the second loop reports the surplus days.
    for (int y = 1955; y <= 2027; ++y) {
        for (const auto& h : holidays_of(year{y})) computed[iso(h.date)] = std::string(h.name);
    }
    for (const auto& [date, name] : rows) {
        const auto it = computed.find(date);
        EXPECT_TRUE(it != computed.end() && it->second == name)
            << date << " " << name << " computed as "
            << (it == computed.end() ? "an ordinary day" : it->second);
    }
    // The first loop finds missing or misnamed days, this one finds days computed in excess.
    for (const auto& [date, name] : computed) {
        EXPECT_TRUE(rows.count(date)) << date << " " << name << " is not in the list";
    }
}

// Covers both edges of the break, a day that is holiday and break at once, and May 6, 2026, a
// substitute holiday outside it.
TEST(Holidays, RestDaysAddTheYearEndBreak) {
    struct Case {
        year_month_day date;
        bool holiday;
        bool rest;
    } cases[] = {
        {2026y / December / 28, false, false}, {2026y / December / 29, false, true},
        {2026y / December / 31, false, true},  {2027y / January / 1, true, true},
        {2027y / January / 3, false, true},    {2027y / January / 4, false, false},
        {2026y / May / 6, true, true},         {2026y / May / 7, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holiday_name(c.date).has_value(), c.holiday) << iso(c.date);
        EXPECT_EQ(is_rest_day(c.date), c.rest) << iso(c.date);
    }
}

}  // namespace
}  // namespace kovanta
