/*
 * Sends one query to the Google Custom Search service and maps its "items" to RawResult entries.
 * It follows the same steps as the other providers: request with retry, check_response, record,
 * then read the fields. Besides the key it needs an engine id, which is sent as "cx".
 */
#include "leadgen/search/google_cse_provider.hpp"

#include <utility>

#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/service_urls.hpp"

namespace leadgen {

GoogleCseProvider::GoogleCseProvider(HttpSession session, std::string api_key,
                                     std::string engine_id, long long results_per_query)
    : SearchProvider("google_cse", std::move(session), std::move(api_key), results_per_query),
      engine_id_(std::move(engine_id)) {}

// Without the engine id the finder counts as unavailable and sends no request.
bool GoogleCseProvider::configured() const {
    return SearchProvider::configured() && !engine_id_.empty();
}

std::vector<RawResult> GoogleCseProvider::search(std::string_view query) {
    // The service takes its key only in the query; the options are never logged.
    const RequestOptions options{
        .params = {{"key", api_key()},
                   {"cx", engine_id_},
                   {"q", std::string(query)},
                   {"num", std::to_string(results_per_query())},
                   {"lr", "lang_ja"},
                   {"gl", "jp"}},
    };
    const auto response =
        request_with_retry(session(), "GET", google_cse_base_url() + "/customsearch/v1",
                           {.max_retries = 1, .timeout = 15, .label = "GoogleCSE"}, options);
    // 429 is reported as used-up quota, which switches the finder off; 401 and 403 do the same
    // through check_response's own branch.
    const auto body = check_response(response, {429});
    record(1, query);
    std::vector<RawResult> results;
    // A reply without "items" is a search with no results, not an error.
    const auto items = body.is_object() ? body.value("items", nlohmann::json()) : nullptr;
    if (!items.is_array()) return results;
    for (const auto& item : items) {
        results.push_back(
            {text_field(item, "link"), text_field(item, "title"), text_field(item, "snippet")});
    }
    return results;
}

}  // namespace leadgen
