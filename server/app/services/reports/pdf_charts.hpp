#pragma once
// The two charts of the PDF report, drawn into a drawing placed by PdfDocument. Measures are in
// points from the drawing's lower left corner.
#include <vector>

#include "app/services/reports/chart_data.hpp"
#include "app/services/reports/pdf_document.hpp"

namespace kovanta::reports {

// The daily activity drawing: 170 × 62 mm.
double daily_chart_height();
// Grouped vertical bars (calls, appointments, mails, leads), the legend and, for weekly sums, the
// note "（週ごとの合計）".
void draw_daily_chart(const Pen& pen, DrawingFrame frame, const DailyChart& chart);

// The call results drawing for `count` results: (12 + 7 × count) mm high.
double call_results_height(size_t count);
// Horizontal bars, the first result (the largest) on top.
void draw_call_results_chart(const Pen& pen, DrawingFrame frame,
                             const std::vector<CountRow>& results);

}  // namespace kovanta::reports
