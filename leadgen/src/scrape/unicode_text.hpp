#pragma once
// ICU helpers shared by the scraper's extractors, which search UTF-16 text.
#include <unicode/unistr.h>

#include <string>
#include <string_view>

#include "leadgen/text/unicode_string.hpp"

namespace leadgen::detail {

// NFKC of `text`; the text itself when ICU fails.
icu::UnicodeString nfkc(const icu::UnicodeString& text);
// The dash rule of normalize_text, in place.
void unify_digit_dashes(icu::UnicodeString& text);

// Unicode lower case (as utf8_to_lower), without ICU when only ASCII letters change.
std::string lower_case(std::string_view utf8);

// White space as Python's str.isspace() defines it, which the page-text rules follow.
bool is_space(UChar32 c);

}  // namespace leadgen::detail
