/*
 * Turns an uploaded file into rows in two independent steps. decode_upload converts the bytes to
 * UTF-8 text, and named_rows parses that text, maps the header to keys and builds one JSON object
 * per record. Both report bad input as ApiError 400, so a caller can pass the failure straight on
 * as an answer.
 */
#include "app/jobs/csv_upload.hpp"

#include <map>

#include "app/errors/api_error.hpp"
#include "leadgen/csv/csv.hpp"
#include "leadgen/net/charset.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kUndecodable =
    "文字コードを判定できません（UTF-8 または Shift_JIS で保存してください）";

bool is_utf8_name(std::string encoding) {
    for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encoding == "utf-8" || encoding == "utf8" || encoding == "utf-8-sig";
}

// A header outside the table keeps its trimmed text as key, so an extra column such as 担当
// survives. Matching is exact, including case.
std::string key_of(const std::string& header) {
    static const std::map<std::string, std::string> aliases = {
        {"企業名", "name"},    {"会社名", "name"}, {"住所", "address"}, {"所在地", "address"},
        {"電話番号", "phone"}, {"電話", "phone"},  {"URL", "url"},      {"ホームページ", "url"},
        {"業種", "industry"},  {"メモ", "memo"}};
    std::string trimmed = leadgen::trim(header);
    const auto it = aliases.find(trimmed);
    return it == aliases.end() ? trimmed : it->second;
}

}  // namespace

std::string decode_upload(std::string_view bytes, const std::string& encoding) {
    const bool automatic = encoding == "auto";
    if (automatic || is_utf8_name(encoding)) {
        std::string_view body = bytes;
        if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
        auto utf8 = leadgen::decode_exactly(body, "UTF-8");
        if (utf8.outcome == leadgen::StrictDecode::kDecoded) return std::move(utf8.text);
        // A caller who named UTF-8 gets no second attempt; only "auto" falls through, and it then
        // decodes the original bytes.
        if (!automatic) throw ApiError(400, kUndecodable);
    }
    auto decoded = leadgen::decode_exactly(bytes, automatic ? "cp932" : encoding);
    if (decoded.outcome == leadgen::StrictDecode::kUnknownCharset) {
        throw ApiError(400, "未対応の文字コードです: " + encoding);
    }
    if (decoded.outcome != leadgen::StrictDecode::kDecoded) throw ApiError(400, kUndecodable);
    return std::move(decoded.text);
}

std::vector<nlohmann::json> named_rows(const std::string& text) {
    std::vector<leadgen::CsvRecord> records;
    try {
        records = leadgen::parse_csv(text);
    } catch (const leadgen::CsvError& e) {
        throw ApiError(400, std::string("CSVを読み取れません: ") + e.what());
    }
    std::vector<nlohmann::json> rows;
    // Empty text has no header record, so front() below must not be reached.
    if (records.empty()) return rows;
    std::vector<std::string> keys;
    for (const auto& header : records.front()) keys.push_back(key_of(header));
    for (std::size_t r = 1; r < records.size(); ++r) {
        nlohmann::json row = nlohmann::json::object();
        // Iterating over the header's keys makes every row equally wide: with keys name and
        // address, the record "短い会社" gives an empty address. An empty later duplicate also
        // overwrites: 企業名,会社名 with "A," leaves name empty, and the row is dropped.
        for (std::size_t c = 0; c < keys.size(); ++c) {
            // The later of two columns with the same key wins.
            row[keys[c]] = c < records[r].size() ? leadgen::trim(records[r][c]) : std::string();
        }
        // Without a name column no row qualifies, so the result is empty rather than an error.
        if (row.contains("name") && !row["name"].get<std::string>().empty()) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace kovanta
