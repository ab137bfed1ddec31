#pragma once
// The run's result file: every lead as one row of the lead CSV (the columns of Lead::to_row).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "leadgen/lead/lead.hpp"

namespace kovanta::batch {

// "{prefix}_{YYYYMMDD}.csv" in `dir` for the local date of `now`, or, when that file exists,
// "{prefix}_{YYYYMMDD_HHMMSS}.csv"; never replaces an existing file.
std::filesystem::path csv_file_name(const std::filesystem::path& dir, const std::string& prefix,
                                    std::chrono::system_clock::time_point now);

// Writes the leads to a new file in `dir` (created when missing): UTF-8 with a byte-order mark,
// one header row, CR LF line ends, fields quoted only where needed, data cells that a spreadsheet
// would run as a formula defused (leadgen::defused_csv_row, as the server's export), and logs
// "CSV を出力しました: ...". Without leads it logs that and writes nothing (nullopt).
// Throws std::exception when the folder or the file cannot be written; the file is then removed.
std::optional<std::filesystem::path> export_leads_csv(
    const std::vector<leadgen::Lead>& leads, const std::filesystem::path& dir,
    const std::string& prefix,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace kovanta::batch
