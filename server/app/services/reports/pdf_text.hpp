#pragma once
// Drawing text in the report font on a cairo context: measuring, aligning, wrapping and fitting.
// Coordinates are points with y growing downwards (cairo's page space).
#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::reports {

inline constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double mm(double v) { return v * kPointsPerMm; }

enum class Align { kLeft, kCenter, kRight };

void set_colour(cairo_t* cr, std::uint32_t rgb);

// Borrows the context and the face; both must outlive the pen.
class Pen {
  public:
    Pen(cairo_t* cr, cairo_font_face_t* face);

    cairo_t* cairo() const { return cr_; }
    double width(std::string_view text, double size) const;
    // The baseline that centres a line of `size` text on `middle`.
    double baseline_for_middle(double middle, double size) const;
    // The baseline of a line of `size` text whose line box of height `leading` starts at `top`.
    double baseline_in_line(double top, double size, double leading) const;
    void text(double x, double baseline, std::string_view text, double size, std::uint32_t colour,
              Align align = Align::kLeft) const;
    // Lines no wider than `width`, broken between characters (Japanese has no spaces to break
    // at) and at line feeds. A single character wider than `width` still gets a line.
    std::vector<std::string> wrap(std::string_view text, double size, double width) const;
    // The text, cut and ended with "…" when it is wider than `width`.
    std::string fit(std::string_view text, double size, double width) const;

  private:
    void use(double size) const;

    cairo_t* cr_;
    cairo_font_face_t* face_;
    double ascent_ = 0.88;  // per em, from the font
    double descent_ = 0.12;
};

}  // namespace kovanta::reports
