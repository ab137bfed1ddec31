#pragma once
// Character sets of HTTP bodies.
#include <optional>
#include <string>
#include <string_view>

namespace leadgen {

// The `charset` parameter of a Content-Type value ("text/html; charset=Shift_JIS" gives
// "Shift_JIS"), without quotes; nothing when absent or empty.
std::optional<std::string> charset_of_content_type(std::string_view content_type);

// `bytes` in the character set `charset` (any name or alias ICU knows: Shift_JIS, CP932,
// EUC-JP, ISO-2022-JP, UTF-8, ...) as UTF-8. Bytes that are invalid in that set become U+FFFD.
// An empty or unknown charset name decodes as UTF-8. Never throws for bad input.
std::string decode_to_utf8(std::string_view bytes, std::string_view charset);

// `bytes` in `charset` as UTF-8 only when every byte sequence is valid there: for input that
// must be refused rather than repaired (an uploaded file in a guessed encoding).
struct StrictDecode {
    enum Outcome { kDecoded, kInvalid, kUnknownCharset } outcome;
    std::string text;
};
StrictDecode decode_exactly(std::string_view bytes, std::string_view charset);

}  // namespace leadgen
