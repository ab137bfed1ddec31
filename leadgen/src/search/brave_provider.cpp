/*
 * Sends one query to the Brave web search and turns the JSON reply into RawResult entries.
 * search() makes the request through request_with_retry, check_response throws if it failed, and
 * one unit of usage is recorded before the entries are read. The session, key and result count
 * come from the SearchProvider base.
 */
#include "leadgen/search/brave_provider.hpp"

#include <regex>
#include <utility>

#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/service_urls.hpp"

namespace leadgen {
namespace {

// The service marks query words with <strong>; anything from "<" to the next ">" goes.
std::string without_tags(const std::string& text) {
    // Static, so the pattern is compiled once. "<strong>テスト</strong>商事" becomes "テスト商事"; a "<"
    // without a later ">" stays.
    static const std::regex kTag("<[^>]*>");
    return std::regex_replace(text, kTag, "");
}

}  // namespace

BraveProvider::BraveProvider(HttpSession session, std::string api_key, long long results_per_query)
    : SearchProvider("brave", std::move(session), std::move(api_key), results_per_query) {}

std::vector<RawResult> BraveProvider::search(std::string_view query) {
    const RequestOptions options{
        .params = {{"q", std::string(query)},
                   {"country", "JP"},
                   {"search_lang", "jp"},
                   {"count", std::to_string(results_per_query())}},
        .headers = {{"X-Subscription-Token", api_key()}, {"Accept", "application/json"}},
    };
    const auto response = request_with_retry(
        session(), "GET", brave_base_url() + "/res/v1/web/search",
        {.max_retries = 2, .backoff_seconds = 1.5, .timeout = 20, .label = "Brave"}, options);
    const auto body = check_response(response, {402, 429});
    // Comes after check_response, which throws on failure, so a failed search records no usage.
    record(1, query);
    std::vector<RawResult> results;
    const auto web = body.is_object() ? body.value("web", nlohmann::json()) : nullptr;
    // A missing "web" or "results" gives null, which ends in an empty list instead of an
    // exception.
    const auto items = web.is_object() ? web.value("results", nlohmann::json()) : nullptr;
    if (!items.is_array()) return results;
    for (const auto& item : items) {
        results.push_back({text_field(item, "url"), without_tags(text_field(item, "title")),
                           without_tags(text_field(item, "description"))});
    }
    return results;
}

}  // namespace leadgen
