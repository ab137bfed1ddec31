#pragma once
// Reading back the usage detail CSV that UsageTracker::append_csv writes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace leadgen {

// The columns of the usage detail CSV, in order.
inline constexpr const char* kUsageCsvHeader[] = {
    "日時", "サービス", "使用量", "単位", "料金目安(USD)", "料金目安(円)", "詳細",
};

// Thrown for a numeric cell that is neither empty nor a number.
class UsageCsvError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct UsageSum {
    double units = 0.0;
    double jpy = 0.0;
    double calls = 0.0;
};

// Key "YYYY-MM|<service label>" with its sums, in order of first appearance.
using UsageSummary = std::vector<std::pair<std::string, UsageSum>>;

// Sums the CSV at `path` by month and service; columns are found by their header names and empty
// cells count as 0. A missing file gives an empty summary. Throws UsageCsvError for a bad number,
// CsvError for text that is not CSV, std::filesystem::filesystem_error when it cannot be read.
UsageSummary summarize_usage_csv(const std::filesystem::path& path);

}  // namespace leadgen
