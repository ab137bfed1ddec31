/*
 * Counts, cuts, pads and lowercases UTF-8 text by code point and converts file paths to and from
 * UTF-8. Counting and cutting step through the bytes with the same ICU macro, so they agree on
 * where a character ends even in malformed text. Lowercasing goes through UTF-16 instead.
 */
#include "leadgen/text/utf8.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "leadgen/text/unicode_string.hpp"

namespace leadgen {
namespace {

// Byte offset just after the first `count` code points.
std::size_t offset_of(std::string_view text, std::size_t count) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    for (std::size_t n = 0; n < count && i < length; ++n) {
        // U8_FWD_1 moves on by at least one byte and never past length, so the loop also ends on
        // malformed text.
        U8_FWD_1(s, i, length);
    }
    return static_cast<std::size_t>(i);
}

}  // namespace

std::size_t utf8_length(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::size_t n = 0;
    for (int32_t i = 0; i < length; ++n) {
        U8_FWD_1(s, i, length);
    }
    return n;
}

std::string utf8_prefix(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, offset_of(text, count)));
}

std::string utf8_pad_right(std::string_view text, std::size_t width) {
    std::string out(text);
    const std::size_t length = utf8_length(text);
    // Width counts code points, not screen columns: "検索" padded to 4 gets two spaces. The
    // comparison also keeps the unsigned subtraction from wrapping.
    if (length < width) out.append(width - length, ' ');
    return out;
}

std::string utf8_to_lower(std::string_view text) {
    icu::UnicodeString u = to_unicode(text);
    // The root locale keeps the result independent of the machine's language settings.
    u.toLower(icu::Locale::getRoot());
    return to_utf8(u);
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path utf8_to_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool is_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (s[i] < 0x80) {  // ASCII needs no decoding
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence.
        if (c < 0) return false;
    }
    return true;
}

}  // namespace leadgen
