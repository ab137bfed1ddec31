#pragma once
// The report as an A4 PDF document drawn in the report font.
#include <string>

#include "app/services/reports/font.hpp"
#include "app/services/reports/report_data.hpp"

namespace kovanta::reports {

// The whole document, made in memory with report_font(). Throws std::runtime_error when that font
// could not be embedded (no Japanese font on the machine) or cairo fails.
std::string render_pdf(const ReportData& data);
// The same with a given font.
std::string render_pdf(const ReportData& data, const ReportFont& font);

}  // namespace kovanta::reports
