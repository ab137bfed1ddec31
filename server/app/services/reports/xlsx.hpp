#pragma once
// The report as an Excel workbook with native charts.
#include <string>

#include "app/services/reports/report_data.hpp"

namespace kovanta::reports {

// The whole workbook. Written through a temporary file that is removed before returning.
// Throws std::runtime_error when the workbook cannot be written.
std::string render_xlsx(const ReportData& data);

}  // namespace kovanta::reports
