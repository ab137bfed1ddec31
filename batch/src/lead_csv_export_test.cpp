/*
 * Runs the export against real files in temporary folders and mostly reads them back with
 * parse_csv, so that cells are compared rather than raw text. Tests that check a dated name pass a
 * fixed local time, and the others leave it to the clock. Log lines are captured from the "export"
 * logger. The cell indexes 0, 3 and 31 tie the tests to the column order of Lead::to_row.
 */
#include "lead_csv_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "leadgen/csv/csv.hpp"
#include "leadgen/log/logger.hpp"
#include "platform/local_time.hpp"
#include "testing/files.hpp"
#include "testing/log_capture.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::batch {
namespace {

using kovanta::testing::LogCapture;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour, int minute,
                                                 int second) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 5 January 2026 is stored as 126, 0, 5.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Leaves daylight saving to the system; the zero from initialisation would claim standard time
    // and could shift a summer time by an hour.
    local.tm_isdst = -1;
    return platform::from_local_tm(local);
}

leadgen::Lead lead_named(std::string name) {
    leadgen::Lead lead;
    lead.name = std::move(name);
    return lead;
}

TEST(LeadCsvExportTest, WritesBomHeaderAndOneRowPerLead) {
    TempFolder dir;
    // Quotes and a comma here and a line break in the errors below are what forces a CSV field to
    // be quoted.
    auto tricky = lead_named("株式会社\"引用\",商事");
    tricky.errors = {"一つ目", "二つ目\n改行"};
    LogCapture capture(leadgen::get_logger("export"));
    // The folder "out" does not exist yet, so this also covers its creation.
    const auto file = export_leads_csv({lead_named("大和精機株式会社"), tricky}, dir / "out",
                                       "leads", local_time(2026, 1, 5, 9, 30, 12));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename(), "leads_20260105.csv");

    const std::string text = read_file(*file);
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // The three bytes of the mark are cut off first; otherwise they would stick to the first
    // header and the comparison below would fail.
    const auto records = leadgen::parse_csv(text.substr(3));
    // One header and two leads. The line break inside the second lead's errors must not start a
    // fourth record.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].size(), 32u);
    EXPECT_EQ(records[0][0], "取得元");
    EXPECT_EQ(records[2][3], "株式会社\"引用\",商事");
    // The two errors share one cell, joined by " | ", with the inner line break kept.
    EXPECT_EQ(records[2][31], "一つ目 | 二つ目\n改行");
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\"取得元\""), std::string::npos);  // quoted only where needed
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"CSV を出力しました: " + file->string() + " (2 件)"});
}

// Names and addresses come from outside (listings, pages, CSV uploads): a cell that Excel would
// run as a formula is written with an apostrophe in front; the header row is the program's own.
TEST(LeadCsvExportTest, CellsThatSpreadsheetsWouldRunAreDefused) {
    // The first six names begin with a character that triggers the apostrophe. In the next two the
    // equals sign comes later or behind a space, so they stay as they are, and an empty cell stays
    // empty.
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"開く\")", "'=HYPERLINK(\"http://x\",\"開く\")"},
        {"+81-78-123-4567", "'+81-78-123-4567"},
        {"-1+1", "'-1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "'\r=1+1"},
        {"株式会社=テスト", "株式会社=テスト"},
        {" =1+1", " =1+1"},
        {"", ""},
    };
    TempFolder dir;
    std::vector<leadgen::Lead> leads;
    for (const auto& c : cases) {
        leads.push_back(lead_named(c.name));
        leads.back().street = c.name;
    }

    // No time is passed, so the name depends on the day of the test and is not checked.
    const auto file = export_leads_csv(leads, dir.path(), "leads");

    ASSERT_TRUE(file);
    const auto records = leadgen::parse_csv(read_file(*file).substr(3));
    ASSERT_EQ(records.size(), std::size(cases) + 1);
    EXPECT_EQ(records[0][0], "取得元");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Record 0 is the header, so case i is found in record i + 1.
        EXPECT_EQ(records[i + 1][3], cases[i].written) << cases[i].name;
        EXPECT_NE(std::find(records[i + 1].begin(), records[i + 1].end(), cases[i].written),
                  records[i + 1].end())
            << "street of " << cases[i].name;
    }
}

TEST(LeadCsvExportTest, ASecondRunOnTheSameDayGetsTheTimeInItsName) {
    TempFolder dir;
    const auto first =
        export_leads_csv({lead_named("a")}, dir.path(), "leads", local_time(2026, 1, 5, 8, 0, 0));
    // Same folder, prefix and day as the first call, so the short name is taken and the time
    // 09:30:12 is added as 093012.
    const auto second =
        export_leads_csv({lead_named("b")}, dir.path(), "leads", local_time(2026, 1, 5, 9, 30, 12));
    // Both must hold a path before they are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename(), "leads_20260105.csv");
    EXPECT_EQ(second->filename(), "leads_20260105_093012.csv");
    EXPECT_NE(read_file(*first).find("a"), std::string::npos);
}

TEST(LeadCsvExportTest, NoLeadsWritesNothing) {
    TempFolder dir;
    LogCapture capture(leadgen::get_logger("export"));
    EXPECT_FALSE(export_leads_csv({}, dir / "out", "leads"));
    // The folder must not appear either, which holds because the empty check comes before its
    // creation.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"出力対象のリードがないため CSV は作成しません"});
}

TEST(LeadCsvExportTest, AnUnwritableFolderThrows) {
    TempFolder dir;
    // A plain file with the folder's name makes the creation fail without any change of
    // permissions.
    dir.write("out", "a file where the folder should be");
    EXPECT_ANY_THROW(export_leads_csv({lead_named("a")}, dir / "out", "leads"));
}

}  // namespace
}  // namespace kovanta::batch
