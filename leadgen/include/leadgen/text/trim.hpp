#pragma once
// Cutting white space off both ends of a text. Each variant keeps its own idea of white space,
// because callers depend on exactly which characters go: header fields and robots.txt lines cut
// only blanks, configuration values ASCII white space, what a user typed also the Japanese
// full-width space. Page text uses scrape's trim_space (any Unicode white space).
#include <string>
#include <string_view>

namespace leadgen {

// ASCII white space: space, tab, line feed, carriage return, form feed, vertical tab.
inline constexpr std::string_view kAsciiSpace = " \t\n\r\f\v";
// Space and tab only, as in HTTP header fields.
inline constexpr std::string_view kBlanks = " \t";

// `text` without leading and trailing characters from `strip` (ASCII white space by default).
// The result views `text`.
std::string_view trim_ascii(std::string_view text, std::string_view strip = kAsciiSpace);

// `text` without leading and trailing white space: ASCII white space, the ideographic space
// U+3000 and the no-break space U+00A0. For what a user typed.
std::string trim(std::string_view text);

// True when the text holds a white-space character (as for trim()).
bool has_space(std::string_view text);

}  // namespace leadgen
