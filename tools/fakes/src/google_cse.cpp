/*
 * Answers a custom search from configuration instead of a real index. The single route reads its
 * settings anew on each request, checks the key and then the parameters, builds the full result
 * list for the query and cuts the requested page out of it. Totals and the next page are worked
 * out from that full list, so they agree with the items sent.
 */
#include "google_cse.hpp"

#include <string>

#include "double_support.hpp"

namespace fakes {
namespace {

constexpr const char* kCseDefaultKey = "test-google-key";
constexpr const char* kDefaultEngine = "test-cse-id";
constexpr const char* kCseService = "customsearch.googleapis.com";
constexpr int kMaxReachable = 100;  // the service never pages past the 100th result

// The number keeps the results of one query apart. The hash in the link separates different
// queries without putting their raw text in the URL.
nlohmann::json result_item(const httplib::Request& req, const std::string& query, int i) {
    const std::string n = std::to_string(i);
    const std::string link = local_site_url(req, "g" + stable_hex(query) + "-" + n);
    // displayLink starts two characters past the position of "//", which drops the scheme.
    return {{"kind", "customsearch#result"},
            {"title", query + " - サンプル " + n},
            {"htmlTitle", "<b>" + query + "</b> - サンプル " + n},
            {"link", link},
            {"displayLink", link.substr(link.find("//") + 2)},
            {"snippet", query + " についてのページ " + n},
            {"htmlSnippet", "<b>" + query + "</b> についてのページ " + n},
            {"formattedUrl", link}};
}

// Describes either the current page or the next one; only start differs between the two calls. The
// total is sent as text, while count and start stay numbers.
nlohmann::json page_query(const std::string& query, const std::string& engine, std::size_t total,
                          int count, int start) {
    return nlohmann::json::array({{{"title", "Google Custom Search - " + query},
                                   {"totalResults", std::to_string(total)},
                                   {"searchTerms", query},
                                   {"count", count},
                                   {"startIndex", start},
                                   {"inputEncoding", "utf8"},
                                   {"outputEncoding", "utf8"},
                                   {"safe", "off"},
                                   {"cx", engine}}});
}

void cse_search(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "google_cse");
    const std::string key = req.get_param_value("key");
    // Tested before the comparison below, because an empty key would fail that one too and be
    // answered 400 instead of 403.
    if (key.empty()) {
        send_json(res, 403,
                  google_api_error(403, "PERMISSION_DENIED",
                                   "Method doesn't allow unregistered callers (callers without "
                                   "established identity). Please use API Key or other form of "
                                   "API consumer identity to call this API."));
        return;
    }
    if (key != text_setting(config, "api_key", kCseDefaultKey)) {
        send_json(res, 400,
                  google_api_error(400, "INVALID_ARGUMENT",
                                   "API key not valid. Please pass a valid API key.",
                                   "API_KEY_INVALID", kCseService));
        return;
    }
    const std::string engine = text_setting(config, "cx", kDefaultEngine);
    const std::string query = req.get_param_value("q");
    const auto num = int_param(req, "num", 10, 1, 10);
    const auto start = int_param(req, "start", 1, 1, kMaxReachable);
    // The whole page must be reachable: start 91 with num 10 ends at 91 + 10 - 1 = 100 and passes,
    // start 92 ends at 101 and is refused. num and start are tested first because the sum
    // dereferences them.
    if (req.get_param_value("cx") != engine || query.empty() || !num || !start ||
        *start + *num - 1 > kMaxReachable) {
        send_json(
            res, 400,
            google_api_error(400, "INVALID_ARGUMENT", "Request contains an invalid argument."));
        return;
    }
    const auto items = fixture_items(config.value("items", nlohmann::json::object()), query,
                                     [&](int i) { return result_item(req, query, i); });
    // start counts from 1, the list from 0.
    const auto page =
        slice(items, static_cast<std::size_t>(*start - 1), static_cast<std::size_t>(*num));
    const std::string total = std::to_string(items.size());
    nlohmann::json queries = {{"request", page_query(query, engine, items.size(), *num, *start)}};
    const int next = *start + *num;
    // With 25 items and num 10, start 11 gives next 21 and a nextPage; start 21 gives 31 and none.
    // With 200 items, start 91 gives 101, whose page would end at 110, past the limit.
    if (static_cast<std::size_t>(next) <= items.size() && next + *num - 1 <= kMaxReachable) {
        queries["nextPage"] = page_query(query, engine, items.size(), *num, next);
    }
    nlohmann::json answer = {{"kind", "customsearch#search"},
                             {"queries", queries},
                             {"searchInformation",
                              {{"searchTime", 0.12},
                               {"formattedSearchTime", "0.12"},
                               {"totalResults", total},
                               {"formattedTotalResults", total}}}};
    if (!page.empty()) answer["items"] = page;
    send_json(res, 200, answer);
}

}  // namespace

void mount_google_cse(httplib::Server& server, Scenario& scenario) {
    server.Get("/customsearch/v1",
               [&scenario](const httplib::Request& req, httplib::Response& res) {
                   cse_search(scenario, req, res);
               });
}

}  // namespace fakes
