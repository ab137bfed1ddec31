#pragma once
// The map-listing source: for every keyword and area, map searches on the Serper places endpoint,
// page by page, each listing turned into a Lead. Branch offices are dropped by name, and listings
// seen before in the run by map id, web-site domain and telephone number.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "leadgen/config/sections.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

// A Serper place object ({title, address, phoneNumber, website, category, cid}, every field
// optional, numbers read as their decimal text) as a Lead with source "Googleマップ検索" and
// `detail` as its source_detail. Anything that is not an object gives a lead without a name.
Lead place_to_lead(const nlohmann::json& place, std::string_view detail);

class SerperPlacesClient {
  public:
    // Owns `session`. `tracker`, when given, is not owned and must outlive the client; it books
    // the credits of every answered call under "serper". `base_url` is the service's scheme and
    // host without a trailing slash.
    SerperPlacesClient(HttpSession session, std::string api_key, PlacesConfig config,
                       UsageTracker* tracker = nullptr, std::string base_url = serper_base_url());

    // True when any of the configured branch words occurs in `name`.
    bool is_branch(std::string_view name) const;

    // The leads of every keyword × area, in the order found. Without a key or keywords: a log
    // line and no leads. A call that got no answer or a non-success status ends the whole run
    // with what was collected so far. Never throws for network, HTTP or reply trouble.
    // Every call is followed by the configured pause (through sleep_seconds).
    std::vector<Lead> fetch_leads();

  private:
    // The places of one page; an empty list when the body is not JSON; nothing when the call
    // failed, which ends the run.
    std::optional<std::vector<nlohmann::json>> search(const std::string& query, int page);

    HttpSession session_;
    const std::string api_key_;
    const PlacesConfig config_;
    UsageTracker* const tracker_;
    const std::string base_url_;
};

}  // namespace leadgen
