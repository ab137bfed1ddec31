#pragma once
// The Japanese font of the PDF report. Candidates are tried in order; the first file that exists
// and loads as a TrueType font (or a member of a collection) with kana and kanji is embedded under
// "ReportJP", and a file that fails to load or lacks them is passed over with a warning. When no
// candidate loads, a font that fontconfig lists for Japanese is embedded instead. When there is
// none either, the font is the standard CID font "HeiseiKakuGo-W5", which cannot be embedded:
// render_pdf then refuses.
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;

namespace kovanta::reports {

inline constexpr const char* kEmbeddedFontName = "ReportJP";
inline constexpr const char* kStandardFontName = "HeiseiKakuGo-W5";

struct FontCandidate {
    std::string path;
    long index = 0;  // member of a TrueType collection
};

// REPORT_FONT_PATH with REPORT_FONT_INDEX (0 when absent or not a whole number), only when the
// path is set, then the fixed Windows and Debian paths. Reads the environment at the call.
std::vector<FontCandidate> font_candidates();

class ReportFont {
  public:
    // Tries `candidates`, then fontconfig (when `ask_fontconfig`). Safe from any thread.
    static ReportFont load(const std::vector<FontCandidate>& candidates,
                           bool ask_fontconfig = true);

    // kEmbeddedFontName, or kStandardFontName when nothing loaded.
    const std::string& name() const { return name_; }
    bool embedded() const { return face_ != nullptr; }
    // The file and member that loaded; empty when none did.
    const FontCandidate& source() const { return source_; }
    // The face to draw with; null when not embedded. Valid while this object lives.
    cairo_font_face_t* face() const { return face_.get(); }

  private:
    std::string name_ = kStandardFontName;
    FontCandidate source_;
    std::shared_ptr<cairo_font_face_t> face_;
};

// Process-wide: the first call loads from font_candidates() and every later call returns the same
// font. Thread-safe.
const ReportFont& report_font();

// The name under which the PDF font is registered (report_font().name()).
const std::string& japanese_font();

}  // namespace kovanta::reports
