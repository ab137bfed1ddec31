#pragma once
// Decoding the bytes of a fetched page: Japanese sites still serve Shift_JIS and EUC-JP, often
// without saying so in the HTTP header. Pure functions; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace leadgen {

// The character set of `body` judged from the bytes alone: a byte order mark, else a charset
// named in a meta element within the first 4 KB (<meta charset> or http-equiv Content-Type),
// else UTF-8 when the bytes are valid UTF-8, else ICU's charset detector, else UTF-8. A name ICU
// does not know is passed over.
std::string detect_charset(std::string_view body);

// `body` as UTF-8: decoded with `header_charset` (the Content-Type header's charset) when it is
// given, known and not ISO-8859-1 (the default that servers send when they know nothing), else
// with detect_charset. Undecodable bytes become U+FFFD; never throws for bad input.
std::string decode_page(std::string_view body, const std::optional<std::string>& header_charset);

}  // namespace leadgen
