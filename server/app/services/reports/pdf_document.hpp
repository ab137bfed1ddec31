#pragma once
// A flowing A4 document drawn with cairo into memory: paragraphs, spaces, tables whose header row
// repeats on every page they span, fixed-size drawings, page breaks, and the footer of every page.
// One thread; not reusable after finish().
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/reports/font.hpp"
#include "app/services/reports/pdf_text.hpp"

namespace kovanta::reports {

inline constexpr std::uint32_t kAccent = 0x4C6EF5;

struct TextStyle {
    double size;
    double leading;
    std::uint32_t colour;
    double space_before = 0.0;
    double space_after = 0.0;
};

struct Table {
    std::vector<double> widths;  // points, one per column
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<Align> align;  // per column
};

// Where a drawing lands on the page: its lower left corner, for measures taken from there
// upwards as drawings are specified.
struct DrawingFrame {
    double left;
    double bottom;
    double x(double from_left) const { return left + from_left; }
    double y(double from_bottom) const { return bottom - from_bottom; }
};

class PdfDocument {
  public:
    // Throws std::runtime_error when the font is not embedded (no Japanese outlines to draw
    // with) or cairo cannot make the document.
    PdfDocument(const ReportFont& font, const std::string& title, const std::string& author);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Width of the text frame between the margins.
    double frame_width() const;
    const Pen& pen() const { return *pen_; }

    void paragraph(const std::string& text, const TextStyle& style);
    void space(double points);
    void page_break();
    // Starts a new page unless `height` more fits on this one (keeps a heading with what follows).
    void keep(double height);

    double paragraph_height(const std::string& text, const TextStyle& style) const;
    // The header row and the first body row: what must fit before a table starts.
    double table_start_height(const Table& table) const;
    void table(const Table& table);
    // A drawing of `height` points at the cursor, moved to the next page when it does not fit.
    void drawing(double height, const std::function<void(const Pen&, DrawingFrame)>& draw);

    // Ends the last page and returns the whole document. Throws std::runtime_error when cairo
    // reports an error.
    std::string finish();

  private:
    double row_height(const Table& table, const std::vector<std::string>& cells, double size) const;
    void draw_row(const Table& table, const std::vector<std::string>& cells, double size,
                  double height, std::uint32_t fill, std::uint32_t text_colour);
    bool at_page_top() const;
    void end_page();
    void check() const;

    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Pen> pen_;
    int page_ = 1;
    double y_;  // cursor: top of the next block
};

}  // namespace kovanta::reports
