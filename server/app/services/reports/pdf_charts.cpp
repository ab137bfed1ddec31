/*
 * Draws the two bar charts with cairo calls and the text helpers of Pen. Each draw function turns
 * millimetres measured up from the drawing's lower left corner into a Box in page points, where y
 * grows downwards, and scales its bars by an axis chosen from the largest value. Grid lines and
 * axis labels go first, bars over them and the axis lines over the bars. The height functions tell
 * the caller how much room to reserve, so they must change together with the offsets in the draw
 * functions.
 */
#include "app/services/reports/pdf_charts.hpp"

#include <algorithm>
#include <array>
#include <numbers>

namespace kovanta::reports {

namespace {

// Colours and names are matched by index with the chart's series, so all three must keep the same
// order. A series beyond the fourth would have no entry here.
constexpr std::array<std::uint32_t, 4> kPalette = {0x4C6EF5, 0x12B886, 0xFAB005, 0xFA5252};
constexpr std::array<const char*, 4> kSeriesNames = {"架電", "アポ獲得", "メール送信",
                                                     "新規リード"};
constexpr std::uint32_t kAxis = 0x495057;
constexpr std::uint32_t kGridLine = 0xE9ECEF;
constexpr std::uint32_t kLabel = 0x343A40;
constexpr double kAxisLabelSize = 7.0;
constexpr double kTick = 3.0;
constexpr double kLabelGap = 5.0;
// Bars are 10 units wide and a group keeps 2 units of spacing, half on each side.
constexpr double kBarUnits = 10.0;
constexpr double kGroupSpacing = 2.0;

struct Box {
    double left, top, width, height;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Colour and line width are set on each call because cairo keeps them from one drawing step to the
// next. The stroke also clears the path, so the next shape starts empty.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, std::uint32_t colour,
          double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void fill(cairo_t* cr, double x, double y, double w, double h, std::uint32_t colour) {
    cairo_rectangle(cr, x, y, w, h);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void axis_lines(cairo_t* cr, const Box& b) {
    line(cr, b.left, b.top, b.left, b.bottom(), kAxis, 0.5);
    line(cr, b.left, b.bottom(), b.right(), b.bottom(), kAxis, 0.5);
}

// Value axis up the left side with a light line across at every step.
void vertical_value_axis(const Pen& pen, const Box& b, ValueAxis axis) {
    // Needs a step and a max above 0: the step ends the loop and max is the divisor. With max 10
    // and step 5, the value 5 lands halfway up the box.
    for (long long v = 0; v <= axis.max; v += axis.step) {
        const double y = b.bottom() - b.height * static_cast<double>(v) / axis.max;
        // Zero gets no grid line, as the horizontal axis line runs there.
        if (v > 0) line(pen.cairo(), b.left, y, b.right(), y, kGridLine, 0.5);
        line(pen.cairo(), b.left - kTick, y, b.left, y, kAxis, 0.5);
        pen.text(b.left - kLabelGap, pen.baseline_for_middle(y, kAxisLabelSize), std::to_string(v),
                 kAxisLabelSize, kLabel, Align::kRight);
    }
}

// Value axis along the bottom with a light line up at every step.
void horizontal_value_axis(const Pen& pen, const Box& b, ValueAxis axis) {
    for (long long v = 0; v <= axis.max; v += axis.step) {
        const double x = b.left + b.width * static_cast<double>(v) / axis.max;
        if (v > 0) line(pen.cairo(), x, b.top, x, b.bottom(), kGridLine, 0.5);
        line(pen.cairo(), x, b.bottom(), x, b.bottom() + kTick, kAxis, 0.5);
        // The label's middle lies 5 + 7 / 2 = 8.5 points below the axis, which leaves 5 points
        // above the text.
        pen.text(
            x, pen.baseline_for_middle(b.bottom() + kLabelGap + kAxisLabelSize / 2, kAxisLabelSize),
            std::to_string(v), kAxisLabelSize, kLabel, Align::kCenter);
    }
}

// A label whose top edge touches `top`: centred on x, or turned 45 degrees counter-clockwise with
// its top right corner at (x, top).
void category_label(const Pen& pen, double x, double top, const std::string& text, double size,
                    bool turned) {
    // The baseline for a line whose top is at 0, so it serves both the upright label and the
    // turned one in its own rotated coordinates.
    const double baseline = pen.baseline_for_middle(size / 2, size);
    if (!turned) {
        pen.text(x, top + baseline, text, size, kLabel, Align::kCenter);
        return;
    }
    cairo_t* cr = pen.cairo();
    cairo_save(cr);
    // Moving the origin before rotating makes (x, top) the pivot. With y growing downwards a
    // negative angle turns counter-clockwise, and the right-aligned text then ends at the pivot
    // and runs down to the left. The restore keeps the turn from affecting later drawing.
    cairo_translate(cr, x, top);
    cairo_rotate(cr, -std::numbers::pi / 4);
    pen.text(0, baseline, text, size, kLabel, Align::kRight);
    cairo_restore(cr);
}

void legend(const Pen& pen, double x, double middle) {
    constexpr double kSize = 7.0;
    constexpr double kSwatch = 6.0;
    constexpr double kSymbolGap = 4.0;
    constexpr double kItemGap = 10.0;
    for (size_t s = 0; s < kSeriesNames.size(); ++s) {
        fill(pen.cairo(), x, middle - kSwatch / 2, kSwatch, kSwatch, kPalette[s]);
        x += kSwatch + kSymbolGap;
        pen.text(x, pen.baseline_for_middle(middle, kSize), kSeriesNames[s], kSize, kLabel);
        // Moves by the measured width of the name, so the items keep equal gaps whatever their
        // length.
        x += pen.width(kSeriesNames[s], kSize) + kItemGap;
    }
}

}  // namespace

double daily_chart_height() { return mm(62); }

void draw_daily_chart(const Pen& pen, DrawingFrame f, const DailyChart& chart) {
    // The box spans 12 to 56 mm above the drawing's lower edge. Day labels use the space below it,
    // and the legend sits above it at 60 of the 62 mm.
    const Box b{f.x(mm(10)), f.y(mm(12 + 44)), mm(150), mm(44)};
    long long top = 0;
    for (const auto& values : chart.series) {
        for (long long v : values) top = std::max(top, v);
    }
    // If all values are 0, top is 0 too, and the axis must still have a max above 0 for the
    // divisions below.
    const ValueAxis axis = whole_number_axis(top);
    vertical_value_axis(pen, b, axis);

    const size_t n = chart.labels.size();
    const double group = b.width / static_cast<double>(n);
    // Four series make 2 + 4 × 10 = 42 units. With three days a group is 50 mm wide, a unit about
    // 1.19 mm and a bar about 11.9 mm, with one unit free on either side of the group.
    const double unit = group / (kGroupSpacing + kBarUnits * chart.series.size());
    for (size_t i = 0; i < n; ++i) {
        double x = b.left + group * static_cast<double>(i) + unit * kGroupSpacing / 2;
        for (size_t s = 0; s < chart.series.size(); ++s) {
            const double h = b.height * static_cast<double>(chart.series[s][i]) / axis.max;
            // A zero draws no bar, but x still moves on, so each series keeps its place within the
            // group. Every series needs one value per label.
            if (h > 0) fill(pen.cairo(), x, b.bottom() - h, unit * kBarUnits, h, kPalette[s]);
            x += unit * kBarUnits;
        }
        category_label(pen, b.left + group * (static_cast<double>(i) + 0.5), b.bottom() + kTick,
                       chart.labels[i], 6.0, chart.turned_labels);
    }
    axis_lines(pen.cairo(), b);

    legend(pen, f.x(mm(12)), f.y(mm(60)));
    if (chart.weekly) {
        pen.text(f.x(mm(160)), pen.baseline_for_middle(f.y(mm(60)), 7.0), "（週ごとの合計）", 7.0,
                 kLabel, Align::kRight);
    }
}

// The 7 mm bands have 6 mm above them and 6 mm below for the axis labels; three results give 33
// mm.
double call_results_height(size_t count) { return mm(12 + 7 * static_cast<double>(count)); }

void draw_call_results_chart(const Pen& pen, DrawingFrame f, const std::vector<CountRow>& results) {
    constexpr double kLabelSize = 8.0;
    const double n = static_cast<double>(results.size());
    const Box b{f.x(mm(40)), f.y(mm(6 + 7 * n)), mm(120), mm(7 * n)};
    long long top = 0;
    for (const auto& r : results) top = std::max(top, r.second);
    const ValueAxis axis = whole_number_axis(top);
    horizontal_value_axis(pen, b, axis);

    const double band = mm(7);
    // The room from 2 mm inside the drawing's left edge to the right end of the names: 38 mm less
    // 5 points, about 102.7 points.
    const double label_room = mm(40) - kLabelGap - mm(2);
    for (size_t i = 0; i < results.size(); ++i) {
        // The first result is the largest and goes on top.
        const double middle = b.top + band * (static_cast<double>(i) + 0.5);
        const double w = b.width * static_cast<double>(results[i].second) / axis.max;
        // The bar fills 60% of its band, 4.2 of 7 mm, centred on the tick. A zero result keeps its
        // tick and name without a bar.
        if (w > 0) fill(pen.cairo(), b.left, middle - band * 0.3, w, band * 0.6, kAccent);
        line(pen.cairo(), b.left - kTick, middle, b.left, middle, kAxis, 0.5);
        pen.text(b.left - kLabelGap, pen.baseline_for_middle(middle, kLabelSize),
                 pen.fit(results[i].first, kLabelSize, label_room), kLabelSize, kLabel,
                 Align::kRight);
    }
    axis_lines(pen.cairo(), b);
}

}  // namespace kovanta::reports
