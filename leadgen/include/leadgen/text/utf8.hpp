#pragma once
// Character-level operations on UTF-8 text. "Characters" are Unicode code points, which is how
// every length and cut in this system is counted (a Japanese character is one, not three).
// Invalid byte sequences count as one character each and are never split further.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace leadgen {

// Number of code points in `text`.
std::size_t utf8_length(std::string_view text);

// The first `count` code points of `text` (all of it when shorter).
std::string utf8_prefix(std::string_view text, std::size_t count);

// `text` followed by blanks up to `width` code points; longer text is left as it is.
std::string utf8_pad_right(std::string_view text, std::size_t width);

// True when `text` is well-formed UTF-8 (no stray, overlong or surrogate sequences).
bool is_valid_utf8(std::string_view text);

// Unicode lower case, locale-independent.
std::string utf8_to_lower(std::string_view text);

// A path as UTF-8 text for messages, and back; the same on Windows, where the native form is
// UTF-16 and `path::string()` would use the ANSI code page.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path utf8_to_path(std::string_view text);

}  // namespace leadgen
