/*
 * Turns configured prices into US dollars per single unit: prices quoted per million tokens are
 * divided by a million, the others pass through.
 */
#include "leadgen/usage/pricing_config.hpp"

namespace leadgen {

namespace {
constexpr double kMillion = 1'000'000.0;
}  // namespace

std::pair<double, double> PricingConfig::gemini_prices(std::string_view model) const {
    auto it = gemini_models.find(std::string(model));
    // A model entry counts only with exactly two numbers, input first; {1.25} alone falls back to
    // the general prices.
    if (it != gemini_models.end() && it->second.size() == 2) {
        return {it->second[0] / kMillion, it->second[1] / kMillion};
    }
    return {gemini_usd_per_million_input / kMillion, gemini_usd_per_million_output / kMillion};
}

double PricingConfig::unit_price(std::string_view service) const {
    if (service == "nta") return nta_usd_per_request;
    if (service == "serper") return serper_usd_per_credit;
    if (service == "brave") return brave_usd_per_request;
    if (service == "google_cse") return google_cse_usd_per_query;
    if (service == "gemini_input") return gemini_usd_per_million_input / kMillion;
    if (service == "gemini_output") return gemini_usd_per_million_output / kMillion;
    // An unknown service costs nothing, so it can still be recorded.
    return 0.0;
}

}  // namespace leadgen
