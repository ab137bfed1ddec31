#pragma once
// Web search through the Brave Search API (the batch run only).
#include "leadgen/search/search_provider.hpp"

namespace leadgen {

class BraveProvider : public SearchProvider {
  public:
    BraveProvider(HttpSession session, std::string api_key, long long results_per_query);

    // Titles and descriptions come back with markup tags removed. Books 1 under "brave".
    std::vector<RawResult> search(std::string_view query) override;
};

}  // namespace leadgen
