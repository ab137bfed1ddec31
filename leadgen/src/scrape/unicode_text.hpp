#pragma once
// ICU helpers shared by the scraper's extractors, which search UTF-16 text.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

namespace leadgen::detail {

icu::UnicodeString to_unicode(std::string_view utf8);
std::string to_utf8(const icu::UnicodeString& text);

// NFKC of `text`; the text itself when ICU fails.
icu::UnicodeString nfkc(const icu::UnicodeString& text);
// The dash rule of normalize_text, in place.
void unify_digit_dashes(icu::UnicodeString& text);

// Unicode lower case (as utf8_to_lower), without ICU when only ASCII letters change.
std::string lower_case(std::string_view utf8);

// White space as Python's str.isspace() defines it, which the page-text rules follow.
bool is_space(UChar32 c);

// A compiled pattern for a fixed expression (a programming error throws std::logic_error).
// Compiled once; each caller makes its own matcher from it.
std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern, uint32_t flags = 0);
std::unique_ptr<icu::RegexMatcher> matcher_for(const icu::RegexPattern& pattern,
                                               const icu::UnicodeString& text);

}  // namespace leadgen::detail
