#pragma once
// UTF-8 decoding that never fails: text from the page or from the file system may hold byte
// sequences that are not UTF-8, and they must not pass through unnoticed.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The code points of `text`; every byte that does not start a well-formed sequence (overlong
// forms, surrogates and values above U+10FFFF included) becomes U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

std::string encode_utf8(const std::vector<char32_t>& code_points);

// `text` with every malformed byte replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace shell
