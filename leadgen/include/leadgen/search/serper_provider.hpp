#pragma once
// Web search through Serper: POST /search, and the credit balance from GET /account.
#include "leadgen/search/search_provider.hpp"

namespace leadgen {

class SerperProvider : public SearchProvider {
  public:
    SerperProvider(HttpSession session, std::string api_key, long long results_per_query);

    // A 400 whose body mentions "credit" means the credits are used up. Books the answer's
    // `credits` (1 when absent or not positive) under "serper".
    std::vector<RawResult> search(std::string_view query) override;

    // "残り {n} クレジット", or nothing when the account cannot be read.
    std::optional<std::string> get_balance() override;
};

}  // namespace leadgen
