#pragma once
// The corporate-number source: the registry's difference endpoint (Web-API version 4) over the
// last `days_back` days, in ranges of at most 50 days and page by page, keeping current records
// of the wanted change and corporation kinds, newest change first.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "leadgen/config/sections.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

// The longest date range sent in one request.
inline constexpr int kMaxRangeDays = 50;

// A registry failure after which going on makes no sense: a missing or rejected application id.
// The message is Japanese, shown to the user, and never contains the id.
class TaxApiError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DateRange {
    std::chrono::year_month_day from;
    std::chrono::year_month_day to;  // inclusive
};

// Consecutive inclusive ranges of at most `max_days` days covering `start` to `end`; none when
// `start` is after `end`. Throws std::invalid_argument when `max_days` is below 1.
std::vector<DateRange> date_chunks(std::chrono::year_month_day start,
                                   std::chrono::year_month_day end, int max_days = kMaxRangeDays);

class HoujinBangouClient {
  public:
    // Owns `session`. `tracker`, when given, is not owned and must outlive the client; it books
    // one "nta" unit per answered request. Throws TaxApiError when `app_id` is empty.
    // The id travels only as a query parameter and is never logged.
    HoujinBangouClient(HttpSession session, std::string app_id, LeadSourceConfig config,
                       UsageTracker* tracker = nullptr, std::string base_url = nta_base_url());

    // The kept records of the range ending `today` (the local date when absent), one per
    // corporate number (the latest update wins), sorted by change date, then update date,
    // newest first. Throws TaxApiError on HTTP 401, 403 or 404, without further requests; other
    // failures (no answer, other statuses, malformed XML) lose only the rest of that range.
    std::vector<Lead> fetch_leads(std::optional<std::chrono::year_month_day> today = {});

  private:
    std::vector<Lead> fetch_range(const DateRange& range);

    HttpSession session_;
    const std::string app_id_;
    const LeadSourceConfig config_;
    UsageTracker* const tracker_;
    const std::string base_url_;
};

}  // namespace leadgen
