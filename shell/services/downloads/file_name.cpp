/*
 * Cleans names as code points, so a multi-byte character is replaced or trimmed whole. The order
 * is decode, replace, trim white space, trim full stops, encode. Numbering works on the finished
 * UTF-8 text, where cutting at "." cannot split a character because that byte never occurs inside
 * a longer sequence.
 */
#include "services/downloads/file_name.hpp"

#include <algorithm>
#include <vector>

#include "services/support/utf8.hpp"

namespace shell {
namespace {

constexpr std::u32string_view kForbidden = U"\\/:*?\"<>|";

// Includes U+0085, so clean_file_name turns it into an underscore before the white space trim
// could drop it.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Unicode White_Space, as a trim of a text string understands it (the ones below U+00A0 other than
// the space are control characters and are already underscores by the time we trim).
bool is_white_space(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

template <typename Predicate>
void trim(std::vector<char32_t>& text, Predicate drop) {
    const auto first = std::find_if_not(text.begin(), text.end(), drop);
    text.erase(text.begin(), first);
    while (!text.empty() && drop(text.back())) text.pop_back();
}

}  // namespace

std::string clean_file_name(std::string_view name) {
    std::vector<char32_t> text = decode_utf8(name);
    // Replacing comes before trimming, so a leading tab survives as an underscore: "\treport.csv"
    // becomes "_report.csv".
    for (char32_t& c : text) {
        if (is_control(c) || kForbidden.find(c) != std::u32string_view::npos) c = U'_';
    }
    trim(text, is_white_space);
    // Runs after the white space trim so that " . " first becomes "." and then nothing, which
    // selects the default name.
    trim(text, [](char32_t c) { return c == U'.'; });
    if (text.empty()) return "download.csv";
    return encode_utf8(text);
}

std::string numbered_file_name(std::string_view cleaned, unsigned long long n) {
    if (n == 0) return std::string(cleaned);
    const auto dot = cleaned.rfind('.');
    // A dot in first place starts no extension: ".env" with 1 gives ".env (1)", not " (1).env".
    const bool has_extension = dot != std::string_view::npos && dot != 0;
    const std::string_view stem = has_extension ? cleaned.substr(0, dot) : cleaned;
    const std::string_view extension = has_extension ? cleaned.substr(dot) : std::string_view();
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

}  // namespace shell
