#pragma once
// OfficialUrlFinder: one web search per company, the results scored, the best one taken as the
// company's official site when it scores at least `min_score`.
//
// Made per collection job or batch run and owns its provider. A provider that runs out of credit
// or whose key is rejected switches the finder off for the rest of its life, so a job stops paying
// for failing calls; an ordinary failed search only loses that company. One thread at a time.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "leadgen/config/sections.hpp"
#include "leadgen/search/search_provider.hpp"
#include "leadgen/search/search_types.hpp"

namespace leadgen {

class OfficialUrlFinder {
  public:
    OfficialUrlFinder(std::unique_ptr<SearchProvider> provider, SearchConfig config);

    // Searching is enabled, the provider is configured, and the finder has not been switched off.
    bool available() const;
    const std::string& provider_name() const { return provider_->name(); }
    // Why the finder was switched off; nothing while it is on.
    const std::optional<std::string>& off_reason() const { return off_reason_; }

    SearchProvider& provider() { return *provider_; }

    // The best-scoring result for "name area", or nothing. Never throws for network, HTTP or
    // service trouble: it logs to the "search" logger and returns nothing. Every search is
    // followed by a pause of `request_interval_seconds` through sleep_seconds(); when the finder
    // is not available it returns at once, with neither search nor pause.
    std::optional<SearchHit> find_official_url(std::string_view company_name,
                                               std::string_view area_hint);

  private:
    std::unique_ptr<SearchProvider> provider_;
    SearchConfig config_;
    std::optional<std::string> off_reason_;
};

}  // namespace leadgen
