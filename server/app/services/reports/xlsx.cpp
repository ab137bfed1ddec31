/*
 * Renders the report into an Excel workbook with libxlsxwriter and returns its bytes.
 * render_xlsx() opens a Book on a temporary path, lets five functions add one sheet each, closes
 * the book, which writes the file, and reads that file back. The order of those calls is the order
 * of the tabs. A Sheet keeps a current row: text() and number() write into it without moving it,
 * while header(), next(), skip() and counts() move it down. Formats, sheets and charts belong to
 * the workbook, so they are not freed one by one and must not be used after it is closed.
 */
#include "app/services/reports/xlsx.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "app/db/stamps.hpp"

namespace kovanta::reports {

namespace {

// Chart sizes are given in centimetres; the writer scales its 480 × 288 pixel default at 96 dpi.
constexpr double kPixelsPerCm = 96.0 / 2.54;
lxw_chart_options chart_size(double height_cm, double width_cm) {
    lxw_chart_options options{};
    // For 22 cm this is about 831.5 pixels, a scale of 1.73; a height of 8 cm is about 302.4
    // pixels, a scale of 1.05.
    options.x_scale = width_cm * kPixelsPerCm / 480.0;
    options.y_scale = height_cm * kPixelsPerCm / 288.0;
    return options;
}

// A file in a folder of our own under the temporary folder, both removed when this goes away.
// Creating the folder fails when the name is taken, so nobody else can have placed the file.
class TempFile {
  public:
    TempFile() {
        const auto base = std::filesystem::temp_directory_path();
        // Tries up to five names. create_directory() returns false for a folder that already
        // exists, so `folder_` is set only to one made by this call, and the destructor removes
        // nothing that belongs to others.
        for (int attempt = 0; attempt < 5 && folder_.empty(); ++attempt) {
            auto candidate = base / ("kovanta-report-" + new_id());
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) folder_ = std::move(candidate);
        }
        if (folder_.empty()) throw std::runtime_error("XLSX の一時フォルダを作れません");
        path_ = (folder_ / "report.xlsx").string();
    }
    ~TempFile() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor that may run while another exception is under way.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

class Book {
  public:
    explicit Book(const std::string& path) : book_(workbook_new(path.c_str())) {
        if (!book_) throw std::runtime_error("XLSX を作れません");
        // One format shared by the table headers of all sheets.
        header_ = workbook_add_format(book_);
        format_set_bold(header_);
        format_set_font_color(header_, LXW_COLOR_WHITE);
        format_set_pattern(header_, LXW_PATTERN_SOLID);
        format_set_bg_color(header_, 0x4C6EF5);
        format_set_align(header_, LXW_ALIGN_CENTER);
    }
    // Frees the workbook when an exception skipped close(). After close() the pointer is null and
    // nothing happens here. An error is dropped, since a destructor should not throw.
    ~Book() {
        if (book_) workbook_close(book_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_workbook* get() const { return book_; }
    lxw_format* header() const { return header_; }

    void close() {
        const lxw_error error = workbook_close(book_);
        // workbook_close() frees the workbook even when it reports an error, so the pointer is
        // cleared before the throw; otherwise the destructor would close it again.
        book_ = nullptr;
        if (error != LXW_NO_ERROR) {
            throw std::runtime_error(std::string("XLSX を書けません: ") + lxw_strerror(error));
        }
    }

  private:
    lxw_workbook* book_;
    lxw_format* header_ = nullptr;
};

// Writes rows into one sheet from a start row downwards.
class Sheet {
  public:
    Sheet(Book& book, const char* name)
        : book_(book), name_(name), sheet_(workbook_add_worksheet(book.get(), name)) {}

    lxw_worksheet* get() const { return sheet_; }
    const char* name() const { return name_; }
    lxw_row_t row() const { return row_; }

    // The first value goes to column A, the next to B and so on, in Excel's unit of character
    // widths.
    void widths(std::initializer_list<double> widths) {
        lxw_col_t col = 0;
        for (double w : widths) {
            worksheet_set_column(sheet_, col, col, w, nullptr);
            ++col;
        }
    }
    void skip(lxw_row_t rows) { row_ += rows; }
    template <typename Container>
    void header(const Container& names) {
        // Fills the current row from column A and leaves the sheet on the row below, ready for
        // data.
        lxw_col_t col = 0;
        for (const auto& name : names) text(col++, name, book_.header());
        ++row_;
    }
    void text(lxw_col_t col, const std::string& value, lxw_format* format = nullptr) {
        worksheet_write_string(sheet_, row_, col, value.c_str(), format);
    }
    void number(lxw_col_t col, long long value) {
        // Excel stores numbers as doubles, so counts are exact up to 2^53.
        worksheet_write_number(sheet_, row_, col, static_cast<double>(value), nullptr);
    }
    void next() { ++row_; }
    void counts(const std::vector<CountRow>& rows) {
        for (const auto& [name, count] : rows) {
            text(0, name);
            number(1, count);
            next();
        }
    }

  private:
    Book& book_;
    // Only the pointer is kept, so the text must outlive the sheet; the callers here pass
    // literals. The charts use it to refer to their cells.
    const char* name_;
    lxw_worksheet* sheet_;
    lxw_row_t row_ = 0;
};

void overview(Book& book, const ReportData& data) {
    Sheet s(book, "概要");
    lxw_format* title = workbook_add_format(book.get());
    format_set_bold(title);
    format_set_font_size(title, 14);
    s.text(0, "営業活動レポート（" + data.tenant + "）", title);
    s.next();
    s.text(0, "期間: " + iso_date(data.start) + " 〜 " + iso_date(data.end) +
                  "\u3000出力: " + data.generated_at);
    // The current row is still the one with the period, so two steps leave one blank row and put
    // the header in row 4.
    s.skip(2);
    s.header(std::initializer_list<const char*>{"項目", "件数", "補足"});
    for (const auto& row : data.summary) {
        s.text(0, row.label);
        s.number(1, row.number);
        s.text(2, row.note);
        s.next();
    }
    s.widths({18, 12, 60});
}

void daily(Book& book, const ReportData& data) {
    Sheet s(book, "日別推移");
    s.header(kDailyHeader);
    for (const auto& row : data.daily) {
        s.text(0, row.date);
        // Column A holds the date; the counts follow in the order of kDailyHeader.
        lxw_col_t col = 1;
        for (long long v : daily_counts(row)) s.number(col++, v);
        s.next();
    }
    s.widths({12, 12, 10, 10, 12});
    // A range without any activity gets no chart: it would only show an empty plot.
    const bool any = std::any_of(data.daily.begin(), data.daily.end(), [](const DailyRow& r) {
        const auto counts = daily_counts(r);
        return std::any_of(counts.begin(), counts.end(), [](long long v) { return v != 0; });
    });
    if (!any) return;

    lxw_chart* chart = workbook_add_chart(book.get(), LXW_CHART_COLUMN);
    chart_title_set_name(chart, "日別の活動");
    chart_axis_set_name(chart->y_axis, "件数");
    // Rows count from 0 and the header takes row 0, so the last data row has the index size():
    // three days fill the indexes 1 to 3, which are A2 to A4 in Excel.
    const lxw_row_t last = static_cast<lxw_row_t>(data.daily.size());
    for (lxw_col_t col = 1; col <= 4; ++col) {
        // The ranges are passed as null here because the calls below set them from row and column
        // numbers.
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, s.name(), 1, 0, last, 0);
        chart_series_set_values(series, s.name(), 1, col, last, col);
        // Takes the series name from the header cell, so the legend follows the table's headings.
        chart_series_set_name_range(series, s.name(), 0, col);
    }
    lxw_chart_options size = chart_size(8, 22);
    worksheet_insert_chart_opt(s.get(), 1, 6, chart, &size);  // G2
}

void users(Book& book, const ReportData& data) {
    Sheet s(book, "担当者別");
    s.header(kUserHeader);
    for (const auto& u : data.users) {
        s.text(0, u.user);
        lxw_col_t col = 1;
        for (long long v : user_counts(u)) s.number(col++, v);
        s.next();
    }
    s.widths({16, 12, 12, 12, 12, 12, 12, 12});
}

void call_results(Book& book, const ReportData& data) {
    Sheet s(book, "架電結果");
    s.header(std::initializer_list<const char*>{"結果", "件数"});
    s.counts(data.call_results);
    s.widths({24, 10});
    // Without rows `last` would be 0, above the first data row, and the chart's ranges would run
    // backwards.
    if (data.call_results.empty()) return;

    lxw_chart* chart = workbook_add_chart(book.get(), LXW_CHART_BAR);
    chart_title_set_name(chart, "架電結果の内訳");
    // There is only one series, so a legend would add nothing.
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    const lxw_row_t last = static_cast<lxw_row_t>(data.call_results.size());
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, s.name(), 1, 0, last, 0);
    chart_series_set_values(series, s.name(), 1, 1, last, 1);
    chart_series_set_name_range(series, s.name(), 0, 1);
    lxw_chart_options size = chart_size(8, 16);
    worksheet_insert_chart_opt(s.get(), 1, 3, chart, &size);  // D2
}

void companies(Book& book, const ReportData& data) {
    Sheet s(book, "企業");
    s.header(std::initializer_list<const char*>{"ステータス（現在）", "企業数"});
    s.counts(data.statuses);
    // counts() stops on the row after its last entry, so one more step leaves a blank row between
    // the tables. With six statuses the second header lands in row 9.
    s.skip(1);
    s.header(std::initializer_list<const char*>{"取得元（期間内の新規）", "企業数"});
    s.counts(data.sources);
    s.widths({24, 10});
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Catches a file that could not be opened, which would otherwise come back as an empty string.
    if (!in) throw std::runtime_error("XLSX を読み戻せません");
    return std::move(bytes).str();
}

}  // namespace

std::string render_xlsx(const ReportData& data) {
    // Must stand before `book`: locals are destroyed in reverse order, so after an exception the
    // workbook is closed before its folder is removed.
    TempFile file;
    Book book(file.path());
    overview(book, data);
    daily(book, data);
    users(book, data);
    call_results(book, data);
    companies(book, data);
    // libxlsxwriter puts the file together only on closing, so reading it earlier would find no
    // finished workbook. A failed write also throws here.
    book.close();
    return read_whole(file.path());
}

}  // namespace kovanta::reports
