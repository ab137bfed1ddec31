/*
 * Runs tables of inputs through the date parser and the request checks, and compares the result or
 * the refusal of each row.
 */
#include "app/services/reports/report_export.hpp"

#include <gtest/gtest.h>

#include "app/errors/api_error.hpp"

namespace kovanta::reports {
namespace {

// Covers leap days, a month that does not exist, missing padding, a sign in the year, a trailing
// time and other separators.
TEST(ReportRequest, DatesAreCalendarDaysWrittenYearMonthDay) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2024-02-29", true},  {"2025-02-29", false}, {"2025-13-01", false},
        {"2025-1-01", false},  {"+025-01-01", false}, {"2025-01-01T00:00", false},
        {"2025/01/01", false}, {"", false},           {"0001-01-01", true},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_iso_date(c.text).has_value(), c.ok) << c.text;
}

// The last row breaks both the format and the start date, so its expected message shows that the
// format is checked first. It also shows that "PDF" in capitals is refused.
TEST(ReportRequest, RefusalsInTheirOrder) {
    const struct {
        const char* start;
        const char* end;
        const char* format;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"2025-01-01", "2026-01-02", "xlsx", nullptr},  // 366 days apart
        {"2025-03-01", "2025-03-01", "pdf", nullptr},
        {"2025-01-01", "2026-01-03", "xlsx", "期間は1年以内にしてください"},
        {"2025-03-02", "2025-03-01", "xlsx", "開始日は終了日より前にしてください"},
        {"2025-03-02", "x", "xlsx", "期間の日付が正しくありません"},
        {"x", "2025-03-01", "PDF", "形式は xlsx か pdf を指定してください"},
    };
    for (const auto& c : cases) {
        try {
            const ReportRequest r = check_report_request(c.start, c.end, c.format);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here.
            EXPECT_EQ(c.refusal, nullptr) << c.start << " " << c.end << " " << c.format;
            EXPECT_EQ(r.format == ReportFormat::kPdf, std::string(c.format) == "pdf");
        } catch (const ApiError& e) {
            // An unexpected refusal ends the test here and prints its message.
            ASSERT_NE(c.refusal, nullptr) << e.detail();
            EXPECT_EQ(e.status(), 400);
            EXPECT_STREQ(e.detail(), c.refusal) << c.start << " " << c.end << " " << c.format;
        }
    }
}

}  // namespace
}  // namespace kovanta::reports
