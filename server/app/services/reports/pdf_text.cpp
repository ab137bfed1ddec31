/*
 * Measures and draws UTF-8 text on a borrowed cairo context. Face and size are state of that
 * context, which other code can change between calls, so measuring and drawing both set them again
 * through use(). wrap() and fit() walk the text character by character and add up the advances
 * from width(), while text() measures the string only when alignment has to shift x.
 */
#include "app/services/reports/pdf_text.hpp"

namespace kovanta::reports {

namespace {

// Length in bytes of the UTF-8 sequence that starts at `i`.
size_t char_length(std::string_view text, size_t i) {
    // Starts at 1 and adds the continuation bytes (10xxxxxx) that follow, so "日" gives 3. The
    // result is never 0, which keeps the loops of wrap() and fit() moving on malformed input too.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

void set_colour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

Pen::Pen(cairo_t* cr, cairo_font_face_t* face) : cr_(cr), face_(face) {
    // Measuring at size 1000 and dividing by 1000 gives ratios per em that hold for other sizes.
    use(1000.0);
    cairo_font_extents_t e;
    cairo_font_extents(cr_, &e);
    // A face that reports no height keeps the default ratios of the header.
    if (e.ascent + e.descent > 0) {
        ascent_ = e.ascent / 1000.0;
        descent_ = e.descent / 1000.0;
    }
}

void Pen::use(double size) const {
    cairo_set_font_face(cr_, face_);
    cairo_set_font_size(cr_, size);
}

double Pen::width(std::string_view text, double size) const {
    use(size);
    cairo_text_extents_t e;
    const std::string s(text);
    cairo_text_extents(cr_, s.c_str(), &e);
    // The advance, not the ink width, so spaces count and the widths of single characters can be
    // added up.
    return e.x_advance;
}

double Pen::baseline_for_middle(double middle, double size) const {
    // With ratios 0.88 and 0.12, size 10 and middle 100 the baseline is 103.8, so the text spans
    // 95 to 105.
    return middle + (ascent_ - descent_) * size / 2.0;
}

double Pen::baseline_in_line(double top, double size, double leading) const {
    return baseline_for_middle(top + leading / 2.0, size);
}

void Pen::text(double x, double baseline, std::string_view text, double size, std::uint32_t colour,
               Align align) const {
    if (text.empty()) return;
    if (align != Align::kLeft) {
        const double w = width(text, size);
        x -= align == Align::kRight ? w : w / 2.0;
    }
    use(size);
    set_colour(cr_, colour);
    cairo_move_to(cr_, x, baseline);
    const std::string s(text);
    cairo_show_text(cr_, s.c_str());
}

std::vector<std::string> Pen::wrap(std::string_view text, double size, double width) const {
    std::vector<std::string> lines;
    std::string line;
    double line_width = 0.0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = char_length(text, i);
        const std::string_view ch = text.substr(i, n);
        i += n;
        if (ch == "\n") {
            lines.push_back(std::move(line));
            line.clear();
            line_width = 0.0;
            continue;
        }
        const double w = this->width(ch, size);
        // The check for an empty line lets an overwide character stand alone instead of producing
        // an empty line before it.
        if (!line.empty() && line_width + w > width) {
            lines.push_back(std::move(line));
            line.clear();
            line_width = 0.0;
        }
        line += ch;
        line_width += w;
    }
    // Runs for empty text too, so the result has at least one line.
    lines.push_back(std::move(line));
    return lines;
}

std::string Pen::fit(std::string_view text, double size, double width) const {
    if (this->width(text, size) <= width) return std::string(text);
    static constexpr std::string_view kEllipsis = "…";
    // Negative when the ellipsis alone is too wide; then no character is kept and the result is
    // just "…".
    const double room = width - this->width(kEllipsis, size);
    std::string kept;
    double used = 0.0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = char_length(text, i);
        const double w = this->width(text.substr(i, n), size);
        if (used + w > room) break;
        kept += text.substr(i, n);
        used += w;
        i += n;
    }
    return kept + std::string(kEllipsis);
}

}  // namespace kovanta::reports
