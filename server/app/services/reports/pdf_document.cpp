/*
 * Lays out blocks down A4 pages with a cursor, y_, in points from the top of the page, while cairo
 * streams the PDF into bytes_. A block checks that it fits, has end_page() draw the footer and
 * reset the cursor if it does not, then draws at y_ and moves it down. The measuring methods wrap
 * text with the same sizes and widths as the drawing ones, so reserved and used heights agree.
 * finish() must be the last call, since it destroys the drawing context.
 */
#include "app/services/reports/pdf_document.hpp"

#include <cairo-pdf.h>

#include <algorithm>
#include <stdexcept>

namespace kovanta::reports {

namespace {

const double kPageWidth = mm(210);
const double kPageHeight = mm(297);
const double kMarginX = mm(18);
const double kMarginY = mm(16);
// Content ends at 297 - 16 = 281 mm, above the footer's baseline at 287 mm.
const double kFrameBottom = kPageHeight - kMarginY;

constexpr double kHeaderSize = 7.5;
constexpr double kBodySize = 9.0;
constexpr double kLineFactor = 1.2;  // leading of table text per point of size
constexpr double kCellPadX = 4.0;
constexpr double kCellPadY = 3.0;
constexpr double kGridWidth = 0.25;
constexpr std::uint32_t kGrid = 0xDEE2E6;
constexpr std::uint32_t kStripe = 0xF1F3F5;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kText = 0x212529;
constexpr std::uint32_t kFooter = 0x868E96;
constexpr double kFooterSize = 8.0;
const double kFooterBaseline = kPageHeight - mm(10);

// cairo calls this with successive pieces of the file. The closure is the address of bytes_, which
// stays valid because a PdfDocument cannot be copied or moved.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfDocument::PdfDocument(const ReportFont& font, const std::string& title,
                         const std::string& author)
    : y_(kMarginY) {
    // Tested before any cairo object exists, so this throw has nothing to release.
    if (!font.embedded()) {
        throw std::runtime_error(
            std::string("日本語フォントが見つからないため PDF を作れません（") + kStandardFontName +
            " は埋め込めません）");
    }
    surface_ = cairo_pdf_surface_create_for_stream(append, &bytes_, kPageWidth, kPageHeight);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, author.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Kovanta");
    cr_ = cairo_create(surface_);
    try {
        // cairo records a failure in its objects instead of returning null, so one check here
        // covers the calls above. The destructor does not run when a constructor throws, hence the
        // release by hand.
        check();
    } catch (...) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw;
    }
    pen_ = std::make_unique<Pen>(cr_, font.face());
}

PdfDocument::~PdfDocument() {
    // Null after finish(), which has already destroyed the context.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

double PdfDocument::frame_width() const { return kPageWidth - 2 * kMarginX; }

void PdfDocument::check() const {
    cairo_status_t status = cr_ ? cairo_status(cr_) : CAIRO_STATUS_NULL_POINTER;
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF を作れません: ") +
                                 cairo_status_to_string(status));
    }
}

// True while nothing has moved the cursor on this page. space(), keep() and page_break() rely on
// it to avoid blank space at the top and empty pages.
bool PdfDocument::at_page_top() const { return y_ <= kMarginY; }

void PdfDocument::end_page() {
    pen_->text(kPageWidth - kMarginX, kFooterBaseline, std::to_string(page_) + " ページ",
               kFooterSize, kFooter, Align::kRight);
    pen_->text(kMarginX, kFooterBaseline, "Kovanta", kFooterSize, kFooter);
    // Emits the page and starts a blank one, so the footer has to be drawn before it.
    cairo_show_page(cr_);
    ++page_;
    y_ = kMarginY;
}

void PdfDocument::keep(double height) {
    // At the top of a page a block stays even if it is too tall, since another page would offer no
    // more room.
    if (!at_page_top() && y_ + height > kFrameBottom) end_page();
}

void PdfDocument::page_break() {
    if (!at_page_top()) end_page();
}

void PdfDocument::space(double points) {
    // Stops at the frame's end and does not start a page; the next block does that when it finds
    // no room.
    if (!at_page_top()) y_ = std::min(y_ + points, kFrameBottom);
}

double PdfDocument::paragraph_height(const std::string& text, const TextStyle& style) const {
    const auto lines = pen_->wrap(text, style.size, frame_width());
    // Counts space_before even at the top of a page, where space() drops it, so the result can be
    // larger than what paragraph() uses.
    return style.space_before + static_cast<double>(lines.size()) * style.leading +
           style.space_after;
}

void PdfDocument::paragraph(const std::string& text, const TextStyle& style) {
    space(style.space_before);
    for (const auto& line : pen_->wrap(text, style.size, frame_width())) {
        // Checked line by line, so a long paragraph can continue on the next page.
        keep(style.leading);
        pen_->text(kMarginX, pen_->baseline_in_line(y_, style.size, style.leading), line,
                   style.size, style.colour);
        y_ += style.leading;
    }
    space(style.space_after);
}

double PdfDocument::row_height(const Table& table, const std::vector<std::string>& cells,
                               double size) const {
    // Starting at 1 gives a row of empty cells the height of one line. The cell with the most
    // lines decides for the whole row.
    size_t lines = 1;
    for (size_t c = 0; c < cells.size() && c < table.widths.size(); ++c) {
        lines = std::max(lines, pen_->wrap(cells[c], size, table.widths[c] - 2 * kCellPadX).size());
    }
    // A one-line body row is 9 × 1.2 + 2 × 3 = 16.8 points high, a two-line row 27.6 and a
    // one-line header 15.
    return static_cast<double>(lines) * size * kLineFactor + 2 * kCellPadY;
}

double PdfDocument::table_start_height(const Table& table) const {
    double h = row_height(table, table.header, kHeaderSize);
    if (!table.rows.empty()) h += row_height(table, table.rows.front(), kBodySize);
    return h;
}

// Draws at y_ without checking for room, which is up to table(). It goes by the widths, so a
// missing cell still gets its empty box.
void PdfDocument::draw_row(const Table& table, const std::vector<std::string>& cells, double size,
                           double height, std::uint32_t fill, std::uint32_t text_colour) {
    const double leading = size * kLineFactor;
    double x = kMarginX;
    for (size_t c = 0; c < table.widths.size(); ++c) {
        const double w = table.widths[c];
        cairo_rectangle(cr_, x, y_, w, height);
        set_colour(cr_, fill);
        // Keeps the rectangle as the path for the border, which is stroked after the fill so that
        // the fill does not cover its inner half.
        cairo_fill_preserve(cr_);
        set_colour(cr_, kGrid);
        cairo_set_line_width(cr_, kGridWidth);
        cairo_stroke(cr_);

        const std::string& text = c < cells.size() ? cells[c] : std::string();
        const auto lines = pen_->wrap(text, size, w - 2 * kCellPadX);
        const Align align = c < table.align.size() ? table.align[c] : Align::kLeft;
        const double anchor = align == Align::kRight    ? x + w - kCellPadX
                              : align == Align::kCenter ? x + w / 2
                                                        : x + kCellPadX;
        // Centres the lines in the row: one 10.8 point line in a 27.6 point row starts 8.4 points
        // down.
        double top = y_ + (height - static_cast<double>(lines.size()) * leading) / 2;
        for (const auto& line : lines) {
            pen_->text(anchor, pen_->baseline_in_line(top, size, leading), line, size, text_colour,
                       align);
            top += leading;
        }
        x += w;
    }
    // Moved after the last column, because every cell takes y_ as the top of the row.
    y_ += height;
}

void PdfDocument::table(const Table& table) {
    const double header_height = row_height(table, table.header, kHeaderSize);
    // Keeps the header from standing alone at the bottom of a page.
    keep(table_start_height(table));
    draw_row(table, table.header, kHeaderSize, header_height, kAccent, kWhite);
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const double h = row_height(table, table.rows[i], kBodySize);
        // Tested here and not through keep(), because a new page also needs the header row again
        // before the body row.
        if (y_ + h > kFrameBottom) {
            end_page();
            draw_row(table, table.header, kHeaderSize, header_height, kAccent, kWhite);
        }
        // The colour follows the row's index in the table, so the stripes carry on across a page
        // break.
        draw_row(table, table.rows[i], kBodySize, h, i % 2 == 0 ? kWhite : kStripe, kText);
    }
}

void PdfDocument::drawing(double height,
                          const std::function<void(const Pen&, DrawingFrame)>& draw) {
    keep(height);
    // Saved and restored so that colours, line widths or transforms set by the callback do not
    // reach later blocks. Nothing clips the drawing, so it has to stay within height by itself.
    cairo_save(cr_);
    draw(*pen_, DrawingFrame{kMarginX, y_ + height});
    cairo_restore(cr_);
    y_ += height;
}

std::string PdfDocument::finish() {
    end_page();
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Writes the rest of the file through append(), so bytes_ is complete only after this call.
    cairo_surface_finish(surface_);
    // Reads the surface directly, as check() would report the context, now null, as an error.
    const cairo_status_t status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF を作れません: ") +
                                 cairo_status_to_string(status));
    }
    // Returning a member would copy it, so it is moved out. The finished surface writes nothing
    // more when the destructor releases it.
    return std::move(bytes_);
}

}  // namespace kovanta::reports
