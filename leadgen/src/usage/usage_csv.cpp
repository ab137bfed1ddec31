/*
 * Appends a tracker's records to a CSV file, one row each, and reads such a file back into sums
 * per month and service. Writing works on a copy of the records, formats the whole block in memory
 * and then appends it; file errors are logged, not thrown. Reading finds its columns by header
 * name, so their order is free, and throws on a number cell that does not parse. Rows hold the
 * display label instead of the service key, so the sums are grouped by label.
 */
#include "leadgen/usage/usage_csv.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "leadgen/csv/csv.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"
#include "leadgen/usage/service_labels.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string printf_text(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string detail_rows(const std::vector<UsageRecord>& records, double usd_jpy) {
    std::string out;
    for (const auto& entry : records) {
        // %g keeps six significant digits, so 1234567 units are stored as 1.23457e+06. The yen
        // column is computed from the unrounded dollars.
        out += csv_row({
            entry.timestamp,
            service_label(entry.service),
            printf_text("%g", entry.units),
            service_unit(entry.service),
            printf_text("%.6f", entry.usd),
            printf_text("%.3f", entry.usd * usd_jpy),
            entry.detail,
        });
    }
    return out;
}

double number_cell(const std::string& raw, const char* column, std::size_t row) {
    std::string text(trim_ascii(raw, " \t\r\n"));
    // An empty cell counts as zero rather than as an error.
    if (text.empty()) return 0.0;
    // std::from_chars does not accept a leading plus sign.
    if (text[0] == '+') text.erase(0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end rejects cells such as "12abc".
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageCsvError("API使用量CSVの " + std::to_string(row) + " 件目の「" + column +
                            "」が数値ではありません: " + raw);
    }
    return value;
}

}  // namespace

// Leaves the records in the tracker, so a second call appends the same rows again.
void UsageTracker::append_csv(const std::filesystem::path& path) const {
    const auto entries = records();
    if (entries.empty()) return;
    auto log = get_logger("usage");
    const std::string shown = path_to_utf8(path);
    try {
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        // A file that exists but is empty gets the header too: without it the rows could not be
        // read back by column name.
        std::error_code ec;
        const bool at_start =
            !std::filesystem::exists(path) || std::filesystem::file_size(path, ec) == 0 || ec;
        std::string text;
        if (at_start) {
            text += kBom;
            text += csv_row({std::begin(kUsageCsvHeader), std::end(kUsageCsvHeader)});
        }
        text += detail_rows(entries, pricing_.usd_jpy);

        // Cleared so that the logged reason does not come from an earlier, unrelated call; if it
        // stays zero, a general text is logged.
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing here brings buffered write errors to light before the stream is checked.
        if (out) out.flush();
        if (!out) {
            const std::string reason = errno != 0 ? std::strerror(errno) : "書き込めません";
            log->error("API使用量CSVの書き込みに失敗: {} - {}", shown, reason);
            return;
        }
    } catch (const std::filesystem::filesystem_error& e) {
        log->error("API使用量CSVの書き込みに失敗: {} - {}", shown, e.code().message());
        return;
    }
    log->info("API使用量の明細を追記しました: {}", shown);
}

UsageSummary summarize_usage_csv(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error("API使用量CSVを開けません", path,
                                                std::make_error_code(std::errc::io_error));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string_view text = buffer.view();
    // The mark would otherwise become part of the first column name, and that column would not be
    // found.
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());

    const auto records = parse_csv(text);
    if (records.empty()) return {};
    const CsvRecord& header = records[0];
    // A missing column or a short row gives an empty cell, which number_cell then counts as zero.
    auto cell = [&header](const CsvRecord& row, std::string_view name) -> std::string {
        for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
            if (header[i] == name) return row[i];
        }
        return "";
    };

    UsageSummary summary;
    // Row 0 is the header, so r is also the number of the data row given in error messages.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& row = records[r];
        // The first 7 characters of "2025-01-15T10:00:00" give the month, "2025-01".
        const std::string key = utf8_prefix(cell(row, "日時"), 7) + "|" + cell(row, "サービス");
        const double units = number_cell(cell(row, "使用量"), "使用量", r);
        const double jpy = number_cell(cell(row, "料金目安(円)"), "料金目安(円)", r);
        // A new key is inserted at the end, so the summary keeps the order of first appearance in
        // the file.
        auto it = summary.begin();
        while (it != summary.end() && it->first != key) ++it;
        if (it == summary.end()) it = summary.insert(it, {key, UsageSum{}});
        it->second.units += units;
        it->second.jpy += jpy;
        it->second.calls += 1.0;
    }
    return summary;
}

}  // namespace leadgen
