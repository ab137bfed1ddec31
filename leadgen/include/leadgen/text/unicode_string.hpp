#pragma once
// UTF-8 text to ICU's UTF-16 strings and back, for code that hands text to ICU.
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace leadgen {

// Invalid byte sequences become U+FFFD.
icu::UnicodeString to_unicode(std::string_view utf8);
std::string to_utf8(const icu::UnicodeString& text);

}  // namespace leadgen
