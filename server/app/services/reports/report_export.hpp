#pragma once
// The report download: the checks of a request, then the file with its export activity.
#include <optional>
#include <string>
#include <string_view>

#include "app/access/ctx.hpp"
#include "app/services/reports/report_data.hpp"

namespace kovanta::reports {

enum class ReportFormat { kXlsx, kPdf };

struct ReportRequest {
    Date first;
    Date last;
    ReportFormat format = ReportFormat::kXlsx;
};

// A calendar date written exactly YYYY-MM-DD, or nothing.
std::optional<Date> parse_iso_date(std::string_view text);

// Throws ApiError 400 with the sentence of the first check that fails, in this order: the format
// ("xlsx" or "pdf"), both dates, their order, and at most 366 days between them.
ReportRequest check_report_request(const std::string& start, const std::string& end,
                                   const std::string& format);

struct ReportFile {
    std::string bytes;
    std::string media_type;
    std::string file_name;  // "営業レポート_YYYYMMDD-YYYYMMDD.<format>"
};

// Counts and renders the report, then logs the export activity by the acting user in the caller's
// unit of work; the caller commits. A rendering failure throws before anything is logged.
ReportFile export_report(Ctx& ctx, const ReportRequest& request);

}  // namespace kovanta::reports
