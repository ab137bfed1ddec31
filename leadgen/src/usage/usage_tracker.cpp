/*
 * Keeps a list of API uses, each priced as it is recorded, and derives copies, totals and a logged
 * summary from it. record turns units into dollars through the pricing unless the caller gives an
 * amount, so later sums only add stored dollars and convert to yen at the end. One mutex guards
 * the records and the balances; readers get copies they can use without the lock. log_summary is
 * built on the public readers, each of which locks for itself.
 */
#include "leadgen/usage/usage_tracker.hpp"

#include <cstdio>

#include "leadgen/log/logger.hpp"
#include "leadgen/text/utf8.hpp"
#include "leadgen/usage/service_labels.hpp"
#include "platform/local_time.hpp"

namespace leadgen {
namespace {

// Both limits count code points, not bytes.
constexpr std::size_t kDetailChars = 200;
constexpr std::size_t kLabelWidth = 22;

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[512];
    // snprintf cuts off a result longer than 511 bytes instead of overrunning the buffer.
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// 1234567.4 → "1,234,567".
std::string with_thousands(double value) {
    const std::string digits = format("%.0f", value);
    // A minus sign is copied first and not counted as a digit, so -123 does not become "-,123".
    const std::size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one before index 1 and one before index 4.
        if (i > first && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string local_timestamp() {
    return platform::format_local(std::chrono::system_clock::now(), "%Y-%m-%dT%H:%M:%S");
}

UsageTracker::UsageTracker(PricingConfig pricing, Clock clock)
    : pricing_(std::move(pricing)), clock_(std::move(clock)) {}

void UsageTracker::record(std::string_view service, double units, std::string_view detail,
                          std::optional<double> usd) {
    UsageRecord entry{
        .timestamp = {},
        .service = std::string(service),
        .units = units,
        .usd = usd.value_or(units * pricing_.unit_price(service)),
        .detail = utf8_prefix(detail, kDetailChars),
    };
    std::lock_guard lock(mutex_);
    // The clock runs under the lock, so entries are stored in the order in which their timestamps
    // were taken.
    entry.timestamp = clock_();
    records_.push_back(std::move(entry));
}

std::vector<UsageRecord> UsageTracker::records() const { return records_since(0); }

std::vector<UsageRecord> UsageTracker::records_since(std::size_t position) const {
    std::lock_guard lock(mutex_);
    // A position at or past the end gives an empty list. Passing an earlier size() returns just
    // the entries added since then.
    if (position >= records_.size()) return {};
    return {records_.begin() + static_cast<std::ptrdiff_t>(position), records_.end()};
}

std::size_t UsageTracker::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

std::vector<ServiceTotal> UsageTracker::totals() const {
    std::vector<ServiceTotal> totals;
    std::lock_guard lock(mutex_);
    for (const auto& entry : records_) {
        auto it = totals.begin();
        while (it != totals.end() && it->service != entry.service) ++it;
        // New services go to the end, which keeps the order of first recording.
        if (it == totals.end()) it = totals.insert(it, ServiceTotal{.service = entry.service});
        it->calls += 1;
        it->units += entry.units;
        it->usd += entry.usd;
    }
    return totals;
}

double UsageTracker::total_jpy() const {
    double usd = 0.0;
    std::lock_guard lock(mutex_);
    for (const auto& entry : records_) usd += entry.usd;
    return usd * pricing_.usd_jpy;
}

void UsageTracker::set_balance(const std::string& service, std::string text) {
    std::lock_guard lock(mutex_);
    // A known service gets its text replaced in place and keeps its position in the list.
    for (auto& [key, value] : balances_) {
        if (key == service) {
            value = std::move(text);
            return;
        }
    }
    balances_.emplace_back(service, std::move(text));
}

std::vector<std::pair<std::string, std::string>> UsageTracker::balances() const {
    std::lock_guard lock(mutex_);
    return balances_;
}

void UsageTracker::log_summary() const {
    auto log = get_logger("usage");
    const auto service_totals = totals();
    if (service_totals.empty()) {
        log->info("API使用量: なし");
        return;
    }
    const double rate = pricing_.usd_jpy;
    log->info("{}", format("---- API使用量と料金の目安（1ドル=%.0f円で換算）----", rate));
    for (const auto& total : service_totals) {
        const ServiceLabel* entry = find_service_label(total.service);
        const std::string label = entry ? std::string(entry->label) : total.service;
        const std::string unit = entry ? std::string(entry->unit) : "単位";
        // The label is padded by utf8_pad_right because printf widths count bytes: "Serper 検索" has
        // 9 characters and gets 13 spaces.
        log->info(
            "  {} {}", utf8_pad_right(label, kLabelWidth),
            format("%4lld回 / %10s %s / 約%8.1f円 ($%.4f)", total.calls,
                   with_thousands(total.units).c_str(), unit.c_str(), total.usd * rate, total.usd));
    }
    log->info("{}", format("  合計: 約%.1f円", total_jpy()));
    for (const auto& [service, text] : balances()) {
        log->info("  残高({}): {}", service_label(service), text);
    }
}

}  // namespace leadgen
