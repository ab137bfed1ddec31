/*
 * Turns the report data into tables, captions and charts and places them from top to bottom in one
 * PdfDocument, which owns the cursor and the page breaks. render_pdf fixes the order: title,
 * summary, daily chart and user table, then a page break before the call results and the remaining
 * counts. Each heading reserves room for itself and the start of its content before it is drawn.
 * finish() comes last and hands over the bytes.
 */
#include "app/services/reports/pdf.hpp"

#include "app/services/reports/chart_data.hpp"
#include "app/services/reports/pdf_charts.hpp"
#include "app/services/reports/pdf_document.hpp"

namespace kovanta::reports {

namespace {

const char* const kIdeographicSpace = "\u3000";
const TextStyle kTitle{16.0, 22.0, 0x212529};
// The last two values are the space before and after, so a one-line heading takes 8 + 18 + 4 = 30
// points.
const TextStyle kHeading{12.0, 18.0, kAccent, 8.0, 4.0};
const TextStyle kSmall{8.5, 12.0, 0x555555};

// Commas go in from the right, so an insertion does not shift the positions still to come: 1234567
// becomes 1234,567 at i = 4 and 1,234,567 at i = 1. Stopping at 0 keeps 123 free of a leading
// comma.
std::string with_separators(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
    return n < 0 ? "-" + digits : digits;
}

// The first column left, every other right.
std::vector<Align> number_columns(size_t count) {
    // count must be at least 1, because the first element is written without a check.
    std::vector<Align> align(count, Align::kRight);
    align[0] = Align::kLeft;
    return align;
}

std::vector<double> widths_mm(std::initializer_list<double> widths) {
    std::vector<double> points;
    for (double w : widths) points.push_back(mm(w));
    return points;
}

Table count_table(const char* name_header, const std::vector<CountRow>& rows, bool dash_if_empty) {
    Table t{widths_mm({60, 30}), {name_header, "企業数"}, {}, number_columns(2)};
    for (const auto& [name, count] : rows) t.rows.push_back({name, std::to_string(count)});
    // Without this row an empty list gives a table of just its header.
    if (t.rows.empty() && dash_if_empty) t.rows.push_back({"—", "0"});
    return t;
}

Table summary_table(const ReportData& data) {
    Table t{widths_mm({38, 22, 110}),
            {"項目", "件数", "補足"},
            {},
            {Align::kLeft, Align::kRight, Align::kLeft}};
    for (const auto& row : data.summary) {
        t.rows.push_back({row.label, with_separators(row.number), row.note});
    }
    return t;
}

Table user_table(const ReportData& data) {
    // The widths add up to 30 + 7 × 20 = 170 mm, within the 174 mm text frame. Rows are drawn by
    // the number of widths, so a ninth cell would not appear.
    Table t{widths_mm({30, 20, 20, 20, 20, 20, 20, 20}), {}, {}, number_columns(8)};
    for (const char* h : kUserHeader) t.header.push_back(h);
    t.header[5] = "状態変更";  // the full word does not fit a 20 mm column at this size
    for (const auto& u : data.users) {
        std::vector<std::string> cells{u.user};
        for (long long v : user_counts(u)) cells.push_back(std::to_string(v));
        t.rows.push_back(std::move(cells));
    }
    if (t.rows.empty()) {
        t.rows.push_back({"—", "0", "0", "0", "0", "0", "0", "0"});
    }
    return t;
}

void heading(PdfDocument& doc, const std::string& text, double then_height) {
    // The room is checked before drawing, as a heading already drawn cannot move to the next page.
    doc.keep(doc.paragraph_height(text, kHeading) + then_height);
    doc.paragraph(text, kHeading);
}

void table_section(PdfDocument& doc, const std::string& title, const Table& table) {
    // table() asks for this same height again, so it finds the room already there and stays with
    // its heading.
    heading(doc, title, doc.table_start_height(table));
    doc.table(table);
}

}  // namespace

std::string render_pdf(const ReportData& data) { return render_pdf(data, report_font()); }

std::string render_pdf(const ReportData& data, const ReportFont& font) {
    const std::string first = iso_date(data.start);
    const std::string last = iso_date(data.end);
    PdfDocument doc(font, "営業活動レポート " + first + "〜" + last, data.tenant);

    // The std::string is needed because two character pointers cannot be added.
    doc.paragraph(std::string("営業活動レポート") + kIdeographicSpace + data.tenant, kTitle);
    doc.paragraph("期間 " + first + " 〜 " + last + kIdeographicSpace + "／" + kIdeographicSpace +
                      "出力 " + data.generated_at,
                  kSmall);
    doc.space(mm(6));

    table_section(doc, "概要", summary_table(data));
    doc.space(mm(4));

    const DailyChart daily = daily_chart(data.daily);
    heading(doc, "日別の活動", daily_chart_height());
    // The callback runs before drawing() returns, so capturing daily by reference is enough.
    doc.drawing(daily_chart_height(),
                [&](const Pen& pen, DrawingFrame f) { draw_daily_chart(pen, f, daily); });

    table_section(doc, "担当者別", user_table(data));

    doc.page_break();
    // Without results the chart would have no bands, so one small line replaces it and the heading
    // reserves just that line.
    if (data.call_results.empty()) {
        heading(doc, "架電結果の内訳", kSmall.leading);
        doc.paragraph("期間内の架電はありません。", kSmall);
    } else {
        const double height = call_results_height(data.call_results.size());
        heading(doc, "架電結果の内訳", height);
        doc.drawing(height, [&](const Pen& pen, DrawingFrame f) {
            draw_call_results_chart(pen, f, data.call_results);
        });
    }

    table_section(doc, "ステータス別の企業数（出力時点）",
                  count_table("ステータス", data.statuses, false));
    table_section(doc, "取得元（期間内の新規リード）", count_table("取得元", data.sources, true));

    doc.space(mm(6));
    doc.paragraph(
        "API料金は目安です。実際の請求は各サービス（Serper・Google など）から直接行われます。",
        kSmall);
    return doc.finish();
}

}  // namespace kovanta::reports
