#pragma once
// Web search through the Google Custom Search JSON API (the batch run only).
#include "leadgen/search/search_provider.hpp"

namespace leadgen {

class GoogleCseProvider : public SearchProvider {
  public:
    GoogleCseProvider(HttpSession session, std::string api_key, std::string engine_id,
                      long long results_per_query);

    // Needs both the key and the engine id.
    bool configured() const override;

    // Books 1 under "google_cse".
    std::vector<RawResult> search(std::string_view query) override;

  private:
    std::string engine_id_;
};

}  // namespace leadgen
