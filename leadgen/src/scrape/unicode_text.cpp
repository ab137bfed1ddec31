/*
 * Normalizes and classifies text ahead of searching. Two functions work on ICU's UTF-16 strings:
 * one folds compatibility forms, the other turns a dash between digits into '-' and drops a blank
 * beside it. Lower-casing works on UTF-8 and hands over to utf8_to_lower only when a non-ASCII
 * character would change. The functions share no state.
 */
#include "unicode_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "leadgen/text/utf8.hpp"

namespace leadgen::detail {
namespace {

// The set includes the long vowel mark ー, a letter in ordinary words, so unify_digit_dashes
// replaces a match only between digits.
bool is_dash(char16_t c) {
    switch (c) {
        case u'ー':
        case u'―':
        case u'‐':
        case u'‑':
        case u'‒':
        case u'–':
        case u'—':
        case u'−':
        case u'－':
        case u'-':
            return true;
        default:
            return false;
    }
}

bool is_digit(char16_t c) { return u_isdigit(c); }

}  // namespace

icu::UnicodeString nfkc(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

void unify_digit_dashes(icu::UnicodeString& text) {
    const int32_t length = text.length();
    icu::UnicodeString out;
    int32_t copied = 0;  // text before this is in `out` or replaced
    for (int32_t i = 0; i < length; ++i) {
        if (!is_dash(text[i])) continue;
        // At most one blank on either side; prefer taking it, as a greedy "\s?" would.
        int32_t begin = i;
        // In "03 - 12" the dash is at 3: begin moves to 2 and end to 5, which gives "03-12". The
        // digit at end is not consumed, so it can also stand to the left of the next dash.
        if (begin - 1 >= copied && is_space(text[begin - 1]) && begin - 2 >= 0 &&
            is_digit(text[begin - 2])) {
            --begin;
        } else if (!(begin - 1 >= 0 && is_digit(text[begin - 1]))) {
            continue;
        }
        int32_t end = i + 1;
        if (end + 1 < length && is_space(text[end]) && is_digit(text[end + 1])) {
            ++end;
        } else if (!(end < length && is_digit(text[end]))) {
            continue;
        }
        out.append(text, copied, begin - copied).append(u'-');
        copied = end;
        i = end - 1;
    }
    // A replaced dash has a digit before it, so copied is at least 2 after a replacement and 0
    // means there was none.
    if (copied == 0) return;
    out.append(text, copied, length - copied);
    text = std::move(out);
}

std::string lower_case(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0x3000 && c < 0xA000) continue;  // kana and kanji have no case
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED)) {
            return utf8_to_lower(utf8);
        }
    }
    std::string out(utf8);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_space(UChar32 c) {
    if (c > 0x3000) return false;  // no white space above the ideographic space
    // 0x1C to 0x1F are white space to Python but lack Unicode's White_Space property, hence the
    // explicit range.
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85 ||
           (c > 0x7F && u_isUWhiteSpace(c));
}

}  // namespace leadgen::detail
