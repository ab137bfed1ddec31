/*
 * Builds the whole CSV in memory and then writes it in one go, so an error while building rows
 * leaves no file behind. Headers come from the first lead's to_row and values from each lead's
 * own, which relies on to_row giving the same columns in the same order for every lead. The file
 * name is chosen just before, from the local time.
 */
#include "lead_csv_export.hpp"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "leadgen/csv/csv.hpp"
#include "leadgen/log/logger.hpp"
#include "platform/local_time.hpp"

namespace kovanta::batch {
namespace {

// Excel recognises UTF-8 by this mark; without it Japanese text may be read in a legacy code page.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> headers_of(const leadgen::LeadRow& row) {
    std::vector<std::string> headers;
    for (const auto& [header, value] : row) headers.push_back(header);
    return headers;
}

// Takes the row by value so that its strings can be moved out.
std::vector<std::string> values_of(leadgen::LeadRow row) {
    std::vector<std::string> values;
    for (auto& [header, value] : row) values.push_back(std::move(value));
    return values;
}

}  // namespace

std::filesystem::path csv_file_name(const std::filesystem::path& dir, const std::string& prefix,
                                    std::chrono::system_clock::time_point now) {
    // With the prefix "leads", 5 January 2026 at 09:30:12 gives leads_20260105.csv, or
    // leads_20260105_093012.csv when the first is taken.
    auto file = dir / (prefix + "_" + platform::format_local(now, "%Y%m%d") + ".csv");
    if (std::filesystem::exists(file)) {
        file = dir / (prefix + "_" + platform::format_local(now, "%Y%m%d_%H%M%S") + ".csv");
    }
    return file;
}

std::optional<std::filesystem::path> export_leads_csv(const std::vector<leadgen::Lead>& leads,
                                                      const std::filesystem::path& dir,
                                                      const std::string& prefix,
                                                      std::chrono::system_clock::time_point now) {
    const auto log = leadgen::get_logger("export");
    // Checked before the folder is created, so a run without leads leaves no empty folder.
    if (leads.empty()) {
        log->info("出力対象のリードがないため CSV は作成しません");
        return std::nullopt;
    }
    std::filesystem::create_directories(dir);
    const auto file = csv_file_name(dir, prefix, now);

    std::string text(kByteOrderMark);
    text += leadgen::csv_row(headers_of(leads.front().to_row()));
    for (const auto& lead : leads) text += leadgen::defused_csv_row(values_of(lead.to_row()));

    // Binary mode keeps Windows from turning the CR LF line ends into CR CR LF.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::filesystem::filesystem_error("CSV を作成できません", file,
                                                std::error_code(errno, std::generic_category()));
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing writes out what is still buffered, so a full disk may show only here; the check has
    // to follow it.
    out.close();
    if (!out) {
        std::error_code ignored;
        // The error_code form does not throw, so a failed removal cannot replace the write error
        // reported below.
        std::filesystem::remove(file, ignored);
        throw std::filesystem::filesystem_error("CSV に書き込めません", file,
                                                std::make_error_code(std::errc::io_error));
    }
    log->info("CSV を出力しました: {} ({} 件)", file.string(), leads.size());
    return file;
}

}  // namespace kovanta::batch
