#pragma once
// Reading an uploaded company list: decoding, CSV records, and rows keyed by our own names.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kovanta {

inline constexpr std::size_t kUploadMaxBytes = 5'000'000;
inline constexpr std::size_t kUploadMaxRows = 5000;
// Room for the multipart framing and the form's other fields around the file.
inline constexpr std::size_t kUploadFormOverhead = 64 * 1024;
inline constexpr const char* kUploadTooLarge = "ファイルが大きすぎます（5MBまで）";

// The file as UTF-8. "auto" tries UTF-8 (a leading byte-order mark dropped) and then Windows
// Shift_JIS; any other value only that encoding. Throws ApiError 400 when nothing decodes the
// whole file or the encoding is unknown.
std::string decode_upload(std::string_view bytes, const std::string& encoding);

// Rows of the CSV text whose `name` is not empty, in file order: headers trimmed and renamed
// through the alias table, values trimmed, missing fields empty, fields beyond the header
// dropped. Throws ApiError 400 for text that is not CSV.
std::vector<nlohmann::json> named_rows(const std::string& text);

}  // namespace kovanta
