/*
 * Turns a download request into a finished report file. check_report_request() takes the raw
 * strings and yields real dates and a format, and export_report() then collects the data, renders
 * it, names the file and logs the export. export_report() does not repeat the checks, so requests
 * should come from check_report_request().
 */
#include "app/services/reports/report_export.hpp"

#include <algorithm>

#include "app/access/activity_log.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/reports/collect.hpp"
#include "app/services/reports/pdf.hpp"
#include "app/services/reports/xlsx.hpp"

namespace kovanta::reports {

namespace {

// A difference between two dates, not a number of days covered: 2025-01-01 to 2026-01-02 is 366
// apart and passes, though it covers 367 days.
constexpr long kMaxDaysBetween = 366;

std::string compact(Date day) {
    std::string iso = iso_date(day);
    iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
    return iso;
}

// Checks nothing itself: the caller must have made sure that the text holds only '0' to '9'.
int digits(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<Date> parse_iso_date(std::string_view text) {
    // The length comes first, so the fixed positions read below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const Date date{std::chrono::year{digits(text.substr(0, 4))},
                    std::chrono::month{static_cast<unsigned>(digits(text.substr(5, 2)))},
                    std::chrono::day{static_cast<unsigned>(digits(text.substr(8, 2)))}};
    // Digits in the right places can still name no day: 2025-02-29 is refused here.
    if (!date.ok()) return std::nullopt;
    return date;
}

ReportRequest check_report_request(const std::string& start, const std::string& end,
                                   const std::string& format) {
    if (format != "xlsx" && format != "pdf") {
        throw ApiError(400, "形式は xlsx か pdf を指定してください");
    }
    const auto first = parse_iso_date(start);
    const auto last = parse_iso_date(end);
    if (!first || !last) throw ApiError(400, "期間の日付が正しくありません");
    // year_month_day has no difference in days, so both dates become day counts first.
    const std::chrono::sys_days from{*first};
    const std::chrono::sys_days to{*last};
    if (from > to) throw ApiError(400, "開始日は終了日より前にしてください");
    if ((to - from).count() > kMaxDaysBetween) throw ApiError(400, "期間は1年以内にしてください");
    return {*first, *last, format == "pdf" ? ReportFormat::kPdf : ReportFormat::kXlsx};
}

ReportFile export_report(Ctx& ctx, const ReportRequest& request) {
    const bool pdf = request.format == ReportFormat::kPdf;
    const ReportData data = build_report(ctx.db, ctx.tenant, request.first, request.last);
    ReportFile file;
    file.bytes = pdf ? render_pdf(data) : render_xlsx(data);
    file.media_type = pdf ? "application/pdf"
                          : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    file.file_name = "営業レポート_" + compact(request.first) + "-" + compact(request.last) +
                     (pdf ? ".pdf" : ".xlsx");
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "データ出力",
                 "営業活動レポート（" + iso_date(request.first) + "〜" + iso_date(request.last) +
                     "・" + (pdf ? "PDF" : "XLSX") + "）を出力",
                 ctx.user.name);
    return file;
}

}  // namespace kovanta::reports
