#pragma once
// The values and error kinds that web search hands around.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace leadgen {

// The accepted `search.provider` names, in the order messages list them.
inline constexpr std::array<std::string_view, 3> kProviders{"serper", "brave", "google_cse"};

// One search result as the provider returned it.
struct RawResult {
    std::string url;
    std::string title;
    std::string snippet;
};

// A scored result.
struct SearchHit {
    std::string url;
    std::string title;
    std::string snippet;
    int score = 0;
};

// This provider cannot be used any more: credits used up, quota exceeded or key rejected.
class QuotaExhaustedError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// This one search failed; the next one may work.
class SearchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace leadgen
