#pragma once
// Prices of the paid outside services, in US dollars, and the one exchange rate to yen.
// Read from the `pricing` section of config.yaml; never changed at run time.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leadgen {

struct PricingConfig {
    double usd_jpy = 150.0;
    double nta_usd_per_request = 0.0;
    double serper_usd_per_credit = 0.001;
    double brave_usd_per_request = 0.005;
    double google_cse_usd_per_query = 0.005;
    double gemini_usd_per_million_input = 0.3;   // models without their own price
    double gemini_usd_per_million_output = 2.5;  // thinking tokens included
    // Model name to {input, output} dollars per million tokens. Entries are kept as written;
    // one that does not hold exactly two numbers is ignored by `gemini_prices`.
    std::map<std::string, std::vector<double>> gemini_models{};

    // {input, output} dollars per single token for `model`.
    std::pair<double, double> gemini_prices(std::string_view model) const;

    // Dollars per unit of a service key; the Gemini keys use the default per-million prices,
    // never a model's own. Unknown keys cost 0.
    double unit_price(std::string_view service) const;
};

}  // namespace leadgen
