#pragma once
// UsageTracker books every paid outside call (search credits, registry requests, model tokens)
// with an estimated dollar cost; yen are computed from the dollars and `usd_jpy` when needed.
//
// One tracker per job or batch run. `record` may be called from several threads; the other
// operations take the same lock and return copies, so they are safe too, but are meant for the
// thread that owns the tracker. Entries are only ever appended.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "leadgen/usage/pricing_config.hpp"

namespace leadgen {

struct UsageRecord {
    std::string timestamp;  // local time of booking, "YYYY-MM-DDTHH:MM:SS"
    std::string service;    // a key of kServiceLabels, or any other text
    double units = 0.0;
    double usd = 0.0;
    std::string detail;  // what the call was for, at most 200 characters
};

struct ServiceTotal {
    std::string service;
    long long calls = 0;
    double units = 0.0;
    double usd = 0.0;
};

// The current local time as "YYYY-MM-DDTHH:MM:SS".
std::string local_timestamp();

class UsageTracker {
  public:
    using Clock = std::function<std::string()>;  // returns the booking time stamp

    explicit UsageTracker(PricingConfig pricing = {}, Clock clock = local_timestamp);

    const PricingConfig& pricing() const { return pricing_; }

    // Books one entry. Without `usd` the units are priced with `unit_price(service)`. Never fails.
    void record(std::string_view service, double units, std::string_view detail = {},
                std::optional<double> usd = std::nullopt);

    std::vector<UsageRecord> records() const;
    // The entries booked after the first `position` ones; keep `size()` to copy each entry once.
    std::vector<UsageRecord> records_since(std::size_t position) const;
    std::size_t size() const;

    // Per service key, in the order each key was first booked.
    std::vector<ServiceTotal> totals() const;
    double total_jpy() const;

    // Remaining balance that a service reported, as display text; replaces an earlier one.
    void set_balance(const std::string& service, std::string text);
    std::vector<std::pair<std::string, std::string>> balances() const;

    // Writes the cost summary to the "usage" logger at information level.
    void log_summary() const;

    // Appends every entry to the detail CSV at `path` (UTF-8, CR LF). A new or empty file starts
    // with a byte-order mark and the header row. Does nothing without entries. File-system
    // errors are logged and swallowed; the entries stay in memory.
    void append_csv(const std::filesystem::path& path) const;

  private:
    const PricingConfig pricing_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::vector<UsageRecord> records_;                           // guarded by mutex_
    std::vector<std::pair<std::string, std::string>> balances_;  // guarded by mutex_
};

}  // namespace leadgen
