#pragma once
// Choosing the search provider from the `search` settings.
#include <memory>

#include "leadgen/config/app_config.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/search/search_provider.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

// The provider named by `config.provider` (any letter case), made with its keys from `secrets`,
// owning `session`, with `tracker` attached (may be nullptr; not owned). Throws ConfigError
// "未対応の search.provider です: {name}（選択肢: serper, brave, google_cse）" for any other name.
std::unique_ptr<SearchProvider> create_provider(const SearchConfig& config, const Secrets& secrets,
                                                HttpSession session,
                                                UsageTracker* tracker = nullptr);

}  // namespace leadgen
