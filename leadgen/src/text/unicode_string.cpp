/*
 * Converts between UTF-8 byte strings and ICU's UTF-16 strings, so that callers can use ICU's text
 * operations.
 */
#include "leadgen/text/unicode_string.hpp"

namespace leadgen {

icu::UnicodeString to_unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace leadgen
