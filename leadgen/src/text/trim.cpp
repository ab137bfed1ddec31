/*
 * Cuts white space from UTF-8 text by comparing bytes, with no Unicode tables. One variant strips
 * a caller-chosen set of bytes and returns a view into the input, so that input must outlive it.
 * The other also strips the ideographic and no-break spaces and returns its own copy.
 */
#include "leadgen/text/trim.hpp"

namespace leadgen {
namespace {

bool is_ascii_space(char c) { return kAsciiSpace.find(c) != std::string_view::npos; }

// Length in bytes of the white-space character at the start of `text`, or 0.
std::size_t space_at(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.front())) return 1;
    // The results are UTF-8 lengths: U+3000 takes three bytes and U+00A0 two.
    if (text.starts_with("\u3000")) return 3;
    if (text.starts_with("\u00a0")) return 2;
    return 0;
}

std::size_t space_before(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.back())) return 1;
    if (text.ends_with("\u3000")) return 3;
    if (text.ends_with("\u00a0")) return 2;
    return 0;
}

}  // namespace

std::string_view trim_ascii(std::string_view text, std::string_view strip) {
    const auto first = text.find_first_not_of(strip);
    if (first == std::string_view::npos) return {};
    // Some byte survives here, so the last position exists: "  a b \t" gives first 2, last 4 and
    // length 3.
    return text.substr(first, text.find_last_not_of(strip) - first + 1);
}

std::string trim(std::string_view text) {
    while (std::size_t n = space_at(text)) text.remove_prefix(n);
    while (std::size_t n = space_before(text)) text.remove_suffix(n);
    return std::string(text);
}

bool has_space(std::string_view text) {
    // Stepping by bytes is enough, because a UTF-8 lead byte never occurs inside another
    // character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (space_at(text.substr(i))) return true;
    }
    return false;
}

}  // namespace leadgen
