#include "app/services/reports/font.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spdlog/spdlog.h>

#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/environment.hpp"

namespace kovanta::reports {

namespace {

// A face and the FreeType library it came from. Each loaded font has a library of its own, so
// fonts loaded and released on different threads never share FreeType state.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

void release(void* data) {
    auto* ft = static_cast<FreeTypeFace*>(data);
    if (ft->face) FT_Done_Face(ft->face);
    if (ft->library) FT_Done_FreeType(ft->library);
    delete ft;
}

const cairo_user_data_key_t kFaceKey{};

// A font without kana and kanji would draw every Japanese character of the report as a blank box.
bool has_japanese(FT_Face face) {
    for (FT_ULong code : {0x3042UL /* あ */, 0x30A2UL /* ア */, 0x55B6UL /* 営 */}) {
        if (FT_Get_Char_Index(face, code) == 0) return false;
    }
    return true;
}

// The cairo face of the file's member, or null when the file does not load as an outline font
// with Japanese characters.
std::shared_ptr<cairo_font_face_t> open_face(const FontCandidate& c) {
    auto ft = std::make_unique<FreeTypeFace>();
    if (FT_Init_FreeType(&ft->library) != 0) return nullptr;
    if (FT_New_Face(ft->library, c.path.c_str(), c.index, &ft->face) != 0 ||
        !FT_IS_SFNT(ft->face) || !FT_IS_SCALABLE(ft->face) || !has_japanese(ft->face)) {
        release(ft.release());
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft->face, 0);
    // cairo may keep the face in its caches beyond our reference: FreeType is released only when
    // cairo lets go of it.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &kFaceKey, ft.get(), release) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        release(ft.release());
        return nullptr;
    }
    static_cast<void>(ft.release());  // cairo's user data owns it now
    return {face, cairo_font_face_destroy};
}

// The file and member that fontconfig would use for Japanese sans-serif text, if any covers it.
std::optional<FontCandidate> fontconfig_japanese() {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    std::optional<FontCandidate> found;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcLangSet* langs = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        found = FontCandidate{reinterpret_cast<const char*>(file), index};
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return found;
}

long parse_index(const std::optional<std::string>& text) {
    if (!text) return 0;
    long index = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, index);
    if (ec != std::errc() || ptr != end || index < 0) {
        spdlog::warn("REPORT_FONT_INDEX が整数ではないため 0 を使います: {}", *text);
        return 0;
    }
    return index;
}

}  // namespace

std::vector<FontCandidate> font_candidates() {
    std::vector<FontCandidate> candidates;
    if (auto path = platform::get_env("REPORT_FONT_PATH")) {
        candidates.push_back({*path, parse_index(platform::get_env("REPORT_FONT_INDEX"))});
    }
    for (const char* path : {
             R"(C:\Windows\Fonts\BIZ-UDGothicR.ttc)",
             R"(C:\Windows\Fonts\YuGothR.ttc)",
             R"(C:\Windows\Fonts\meiryo.ttc)",
             R"(C:\Windows\Fonts\msgothic.ttc)",
             "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
             "/usr/share/fonts/truetype/ipaexfont-gothic/ipaexg.ttf",
             "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
         }) {
        candidates.push_back({path, 0});
    }
    return candidates;
}

ReportFont ReportFont::load(const std::vector<FontCandidate>& candidates, bool ask_fontconfig) {
    ReportFont font;
    auto take = [&font](const FontCandidate& c) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(c.path, ec)) return false;
        font.face_ = open_face(c);
        if (!font.face_) {
            spdlog::warn("フォントを読み込めないか日本語の文字がないため飛ばします: {} (番号 {})",
                         c.path, c.index);
            return false;
        }
        font.name_ = kEmbeddedFontName;
        font.source_ = c;
        return true;
    };
    for (const auto& c : candidates) {
        if (take(c)) return font;
    }
    if (ask_fontconfig) {
        if (auto found = fontconfig_japanese(); found && take(*found)) return font;
    }
    spdlog::warn("日本語フォントが見つかりません: PDF には {} を使います", kStandardFontName);
    return font;
}

const ReportFont& report_font() {
    static const ReportFont font = ReportFont::load(font_candidates());
    return font;
}

const std::string& japanese_font() { return report_font().name(); }

}  // namespace kovanta::reports
