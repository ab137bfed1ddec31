/*
 * Turns the provider name from the configuration into a SearchProvider with its secrets and usage
 * tracker. create_provider() normalises the name, make() chooses the class, and a name that
 * matches none ends in a ConfigError.
 */
#include "leadgen/search/create_provider.hpp"

#include <utility>

#include "leadgen/search/brave_provider.hpp"
#include "leadgen/search/google_cse_provider.hpp"
#include "leadgen/search/serper_provider.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

std::unique_ptr<SearchProvider> make(const std::string& name, const SearchConfig& config,
                                     const Secrets& secrets, HttpSession session) {
    const long long count = config.results_per_query;
    if (name == "serper") {
        return std::make_unique<SerperProvider>(std::move(session), secrets.serper_api_key, count);
    }
    if (name == "brave") {
        return std::make_unique<BraveProvider>(std::move(session), secrets.brave_api_key, count);
    }
    if (name == "google_cse") {
        return std::make_unique<GoogleCseProvider>(std::move(session), secrets.google_api_key,
                                                   secrets.google_cse_id, count);
    }
    // Null stands for an unknown name; the caller turns it into the error, so it must test the
    // result before using it.
    return nullptr;
}

}  // namespace

std::unique_ptr<SearchProvider> create_provider(const SearchConfig& config, const Secrets& secrets,
                                                HttpSession session, UsageTracker* tracker) {
    // Lower-cased because make() compares exactly: "Brave" selects "brave". Empty keys are not
    // rejected here; they show up later through configured().
    auto provider = make(utf8_to_lower(config.provider), config, secrets, std::move(session));
    if (!provider) {
        throw ConfigError("未対応の search.provider です: " + config.provider +
                          "（選択肢: serper, brave, google_cse）");
    }
    provider->set_tracker(tracker);
    return provider;
}

}  // namespace leadgen
