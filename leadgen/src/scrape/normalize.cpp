/*
 * Normalises text in UTF-16: NFKC first, then the digit dashes, then back to UTF-8.
 */
#include "leadgen/scrape/normalize.hpp"

#include "unicode_text.hpp"

namespace leadgen {

std::string normalize_text(std::string_view text) {
    icu::UnicodeString unicode = detail::nfkc(to_unicode(text));
    detail::unify_digit_dashes(unicode);
    return to_utf8(unicode);
}

}  // namespace leadgen
