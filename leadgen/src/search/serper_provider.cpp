/*
 * Talks to Serper's web search and account endpoints. A search posts the query as JSON, sorts
 * failures into quota and other errors, books the credits charged and only then turns the
 * "organic" list into results. The balance lookup shares the session and key but treats every
 * failure as "unknown" instead of throwing, and books nothing.
 */
#include "leadgen/search/serper_provider.hpp"

#include <cmath>
#include <utility>

#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

// 1234567 → "1,234,567".
std::string with_thousands(long long value) {
    // A comma goes before a digit when a multiple of three digits remains, never before the first
    // one. A minus sign is copied first and not counted: "-1234" becomes "-1,234".
    const std::string digits = std::to_string(value);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A missing, non-numeric, zero or negative value counts as 1, so an answered search is never
// booked as free.
double credits_used(const nlohmann::json& body) {
    if (body.is_object()) {
        const auto it = body.find("credits");
        if (it != body.end() && it->is_number() && it->get<double>() > 0) return it->get<double>();
    }
    return 1;
}

}  // namespace

SerperProvider::SerperProvider(HttpSession session, std::string api_key,
                               long long results_per_query)
    : SearchProvider("serper", std::move(session), std::move(api_key), results_per_query) {}

std::vector<RawResult> SerperProvider::search(std::string_view query) {
    const RequestOptions options{
        .json =
            nlohmann::json{{"q", query}, {"gl", "jp"}, {"hl", "ja"}, {"num", results_per_query()}},
        .headers = {{"X-API-KEY", api_key()}},
    };
    const auto response =
        request_with_retry(session(), "POST", serper_base_url() + "/search",
                           {.max_retries = 2, .timeout = 20, .label = "Serper"}, options);
    // Has to come before check_response, which reports a 400 as an ordinary search error.
    // Lower-casing lets "CREDITS" match too.
    if (response && response->status == 400 &&
        utf8_to_lower(response->text()).find("credit") != std::string::npos) {
        throw QuotaExhaustedError("Serper のクレジットが不足しています");
    }
    const auto body = check_response(response, {402, 429});
    // Booked after check_response has thrown for any failure, but before the list is read: a
    // search without results still costs.
    record(credits_used(body), query);
    std::vector<RawResult> results;
    const auto organic = body.is_object() ? body.value("organic", nlohmann::json()) : nullptr;
    if (!organic.is_array()) return results;
    for (const auto& item : organic) {
        results.push_back(
            {text_field(item, "link"), text_field(item, "title"), text_field(item, "snippet")});
    }
    return results;
}

std::optional<std::string> SerperProvider::get_balance() {
    const auto response =
        request_with_retry(session(), "GET", serper_base_url() + "/account",
                           {.max_retries = 1, .timeout = 15, .label = "Serper残高"},
                           {.headers = {{"X-API-KEY", api_key()}}});
    if (!response || !response->ok()) return std::nullopt;
    // With exceptions switched off, bad JSON yields a discarded value, which is not an object and
    // so ends in nullopt.
    const auto body = nlohmann::json::parse(response->content, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto balance = body.value("balance", nlohmann::json(0));
    if (!balance.is_number()) return std::nullopt;
    // Drops the fraction, so 999.9 is shown as 999 and never rounded up.
    const auto credits = static_cast<long long>(std::trunc(balance.get<double>()));
    return "残り " + with_thousands(credits) + " クレジット";
}

}  // namespace leadgen
