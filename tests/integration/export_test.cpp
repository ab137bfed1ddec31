// Downloads: the company list and the activity history as CSV, and the activity report.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/api_fixture.hpp"

namespace itest {
namespace {

// Standard output of a shell command.
std::string read_command(const std::string& command) {
    // Stays empty if the pipe cannot be opened. The exit status is not looked at either, so a
    // missing tool shows up as missing text in the caller's checks.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Asks for a server per test because the checks here cover whole tables: exact totals such as 2 社
// and queries for データ出力 without a company id would change with rows left by another test.
class ExportTest : public ApiTest<ServerLifetime::kPerTest> {
  protected:
    // Returns the raw result, since these answers are files and their headers matter. It must be
    // tested before it is dereferenced, as it holds no response when the connection fails.
    httplib::Result post(const std::string& path, const std::string& body) {
        return server_->client()->Post(path, body, "application/json");
    }
};

TEST_F(ExportTest, CompaniesAsExcelReadsThem) {
    // The names are chosen for their characters: one begins like a formula, the other holds quotes
    // and a comma. Two numbers show how a list fits in one column.
    const auto older = seed_->company("=HYPERLINK(\"x\")", R"(["078-1", "078-2"])");
    const auto newer = seed_->company("株式会社\"引用\",カンマ");
    // Sets the creation time explicitly, because the list is expected newest first and both
    // companies are seeded moments apart.
    seed_->exec("UPDATE companies SET created_at = '2026-02-01T09:00' WHERE id = ?", newer);
    seed_->exec(
        "INSERT INTO contacts (id, tenant_id, company_id, name, department, title, phone, "
        "email, note, created_at) VALUES ('k1', ?, ?, '山田', '', '', '', 'y@example.jp', "
        "'メモ', '2026-01-01T00:00')",
        seed_->tenant_id(), older);

    auto res = post("/api/export/companies", "{}");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    // The client library hands header values back percent-decoded; the wire form is unit-tested.
    const auto name = res->get_header_value("X-Filename");
    // The name carries date and time to the minute, so only its pattern can be fixed.
    EXPECT_TRUE(std::regex_match(name, std::regex("企業一覧_\\d{8}_\\d{4}\\.csv"))) << name;
    EXPECT_EQ(res->get_header_value("Content-Disposition"), "attachment; filename*=UTF-8''" + name);

    const auto& csv = res->body;
    // The bytes in front are the UTF-8 byte order mark, by which Excel recognises the encoding. An
    // assertion, because the position of the first row is worked out from this header line.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF企業名,業種,住所,公式サイト,電話番号,FAX,", 0), 0u);
    const auto rows_start = csv.find("\r\n") + 2;
    // Newest first; quotes doubled; the formula-like name defused.
    const std::string first_row = "\"株式会社\"\"引用\"\",カンマ\",";
    EXPECT_EQ(csv.compare(rows_start, first_row.size(), first_row), 0)
        << csv.substr(rows_start, 60);
    // The apostrophe is added first, then the field is quoted and its quotes doubled. The four
    // commas enclose three empty fields: industry, address and website.
    EXPECT_NE(csv.find("\"'=HYPERLINK(\"\"x\"\")\",,,,078-1 / 078-2,"), std::string::npos);
    EXPECT_NE(csv.find(",山田 y@example.jp,2026-01-01T09:00\r\n"), std::string::npos);
    EXPECT_EQ(seed_->text("SELECT detail FROM activities WHERE type = 'データ出力'"),
              "企業一覧を CSV に出力（2 社）");

    // An empty list means no companies and gives the header line alone, whereas leaving ids out,
    // as above, exports all of them.
    res = post("/api/export/companies", R"({"ids": []})");
    ASSERT_TRUE(res);
    EXPECT_EQ(std::count(res->body.begin(), res->body.end(), '\n'), 1);
    // The known id is given twice and one id is unknown: the company appears once and the unknown
    // one is passed over, so header and row make two line ends.
    res = post("/api/export/companies",
               R"({"ids": [")" + older + R"(", "nope", ")" + older + R"("]})");
    EXPECT_EQ(std::count(res->body.begin(), res->body.end(), '\n'), 2);
    EXPECT_EQ(post("/api/export/companies", R"({"ids": "all"})")->status, 422);
}

TEST_F(ExportTest, ActivitiesNeverHoldTheirOwnExport) {
    const auto id = seed_->company("株式会社履歴");
    server_->client()->Post("/api/companies/" + id + "/notes", R"({"detail": "-1 と記録"})",
                            "application/json");
    // An entry of the system belongs to no company. Its company column must be empty and the row
    // must still be exported, and the T in its time becomes a space.
    seed_->exec(
        "INSERT INTO activities (id, tenant_id, company_id, at, user, type, detail) "
        "VALUES ('sys1', ?, NULL, '2020-01-01T08:00', 'システム', '収集', '全体')",
        seed_->tenant_id());
    auto res = post("/api/export/activities", R"({"ids": null})");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const auto& csv = res->body;
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF日時,担当者,種類,企業名,内容\r\n", 0), 0u);
    EXPECT_NE(csv.find(",担当者,メモ,株式会社履歴,'-1 と記録\r\n"), std::string::npos);
    EXPECT_NE(csv.find("2020-01-01 08:00,システム,収集,,全体\r\n"), std::string::npos);
    // Each download is logged as an activity itself. That entry may be neither in the file nor in
    // its total: the 2 are the note and the system's row.
    EXPECT_EQ(csv.find("CSV に出力"), std::string::npos);
    EXPECT_EQ(seed_->text("SELECT detail FROM activities WHERE type = 'データ出力'"),
              "活動履歴を CSV に出力（2 件）");
}

TEST_F(ExportTest, ReportRangeAndFormat) {
    // Covers the format in capitals, a day that does not exist, slashes, a reversed range, a range
    // too long and a missing start. Only the last has no detail text, as it is answered with a 422
    // list.
    const struct {
        const char* body;
        int status;
        const char* detail;
    } refusals[] = {
        {R"({"start": "2025-01-01", "end": "2025-01-31", "format": "PDF"})", 400,
         "形式は xlsx か pdf を指定してください"},
        {R"({"start": "2025-02-30", "end": "2025-03-01"})", 400, "期間の日付が正しくありません"},
        {R"({"start": "2025/01/01", "end": "2025-03-01"})", 400, "期間の日付が正しくありません"},
        {R"({"start": "2025-03-02", "end": "2025-03-01"})", 400,
         "開始日は終了日より前にしてください"},
        {R"({"start": "2025-01-01", "end": "2026-01-03"})", 400, "期間は1年以内にしてください"},
        {R"({"end": "2026-01-03"})", 422, nullptr},
    };
    for (const auto& r : refusals) {
        auto res = post("/api/export/report", r.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, r.status) << r.body;
        const auto detail = nlohmann::json::parse(res->body)["detail"];
        if (r.detail) {
            EXPECT_EQ(detail, r.detail) << r.body;
        } else {
            EXPECT_TRUE(detail.is_array()) << r.body;
        }
    }
    // A refused report must not be logged as an export.
    EXPECT_EQ(seed_->count("SELECT count(*) FROM activities WHERE type = 'データ出力'"), 0);

    // The longest range allowed: 2 January 2026 is 366 days after 1 January 2025, while 3 January,
    // one day more, is refused above. No format is given, so xlsx is the default.
    auto xlsx = post("/api/export/report", R"({"start": "2025-01-01", "end": "2026-01-02"})");
    ASSERT_TRUE(xlsx);
    ASSERT_EQ(xlsx->status, 200) << xlsx->body;
    EXPECT_EQ(xlsx->body.rfind("PK", 0), 0u);  // a zip container
    EXPECT_EQ(xlsx->get_header_value("Content-Type"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // The client library hands header values back percent-decoded; the wire form is unit-tested.
    EXPECT_EQ(xlsx->get_header_value("X-Filename"), "営業レポート_20250101-20260102.xlsx");
    const auto company = seed_->company("株式会社架電先");
    // The call is at 18:00 on the last day of the range. Were the end taken as midnight at the
    // start of that day, the call would be missing from the report.
    seed_->exec(
        "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, result, note, "
        "next_at) VALUES ('c1', ?, ?, '2026-12-15T18:00', '担当者', '', '折り返し待ち', '', "
        "'')",
        seed_->tenant_id(), company);
    auto pdf = post("/api/export/report",
                    R"({"start": "2026-12-01", "end": "2026-12-15", "format": "pdf"})");
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->status, 200) << pdf->body;
    EXPECT_EQ(pdf->body.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(pdf->get_header_value("X-Filename"), "営業レポート_20261201-20261215.pdf");
    // The document reads back with its range and the call of the range's last evening.
    const auto file = folder_->path() / "report.pdf";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before pdftotext opens it.
    std::ofstream(file, std::ios::binary) << pdf->body;
    const std::string text = read_command("pdftotext -enc UTF-8 '" + file.string() + "' -");
    EXPECT_NE(text.find("期間 2026-12-01 〜 2026-12-15"), std::string::npos) << text;
    EXPECT_NE(text.find("折り返し待ち"), std::string::npos) << text;
    EXPECT_EQ(seed_->text("SELECT group_concat(detail, '/') FROM (SELECT detail FROM activities "
                          "WHERE type = 'データ出力' ORDER BY rowid)"),
              "営業活動レポート（2025-01-01〜2026-01-02・XLSX）を出力/"
              "営業活動レポート（2026-12-01〜2026-12-15・PDF）を出力");
}

}  // namespace
}  // namespace itest
