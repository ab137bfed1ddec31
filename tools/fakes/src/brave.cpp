/*
 * Answers web searches from the scenario's settings, with no index behind them. A request passes
 * the token check, then the parameter check, and then its query picks a fixture list that is cut
 * to the requested page. Settings are read anew for each request, so a merged config takes effect
 * with the next search. No state is kept here between requests.
 */
#include "brave.hpp"

#include <chrono>
#include <string>

#include "double_support.hpp"

namespace fakes {
namespace {

constexpr const char* kDefaultToken = "test-brave-key";
constexpr int kMaxCount = 20;
constexpr int kMaxOffset = 9;

// The status is 422 for both kinds of failure, so clients have to tell them apart by `code`. The
// id is put together in the 8-4-4-4-12 digit grouping of a UUID, but from plain random digits
// without version bits.
void send_error(httplib::Response& res, const char* code, const char* detail) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    send_json(res, 422,
              {{"type", "ErrorResponse"},
               {"error",
                {{"id", random_hex(8) + "-" + random_hex(4) + "-" + random_hex(4) + "-" +
                            random_hex(4) + "-" + random_hex(12)},
                 {"status", 422},
                 {"code", code},
                 {"detail", detail},
                 {"meta", nlohmann::json::object()}}},
               {"time", now.count()}});
}

// Builds the item numbered `i`, counting from 1. The host label combines a hash of the query with
// that number, so the same search gives the same links in every run while different items stay
// distinct. The title keeps the bare query even when the description is marked.
nlohmann::json web_result(const httplib::Request& req, const std::string& query, int i,
                          bool decorated) {
    const std::string n = std::to_string(i);
    const std::string marked = decorated ? "<strong>" + query + "</strong>" : query;
    return {{"type", "search_result"},
            {"title", query + " | サンプル " + n},
            {"url", local_site_url(req, "b" + stable_hex(query) + "-" + n)},
            {"description", marked + " についてのページ " + n},
            {"language", "ja"},
            {"family_friendly", true},
            {"is_source_local", false},
            {"is_source_both", false}};
}

void search(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "brave");
    // The token is compared before the parameters are looked at, so a request wrong in both ways
    // gets the token error.
    if (req.get_header_value("X-Subscription-Token") !=
        text_setting(config, "api_key", kDefaultToken)) {
        send_error(res, "SUBSCRIPTION_TOKEN_INVALID",
                   "The provided subscription token is invalid.");
        return;
    }
    const std::string query = req.get_param_value("q");
    // A value out of range is refused, not clipped: count=21 or offset=10 ends in the validation
    // error, while a missing one takes its default.
    const auto count = int_param(req, "count", kMaxCount, 1, kMaxCount);
    const auto offset = int_param(req, "offset", 0, 0, kMaxOffset);
    if (query.empty() || !count || !offset) {
        send_error(res, "VALIDATION", "Unable to validate request parameter(s)");
        return;
    }
    const std::string decorations = req.get_param_value("text_decorations");
    const bool decorated = decorations != "false" && decorations != "0";
    const auto items = fixture_items(config.value("web", nlohmann::json::object()), query,
                                     [&](int i) { return web_result(req, query, i, decorated); });
    // The offset counts pages, not items. With 12 items, count=5 and offset=2, the page starts at
    // item 10 and holds 2; 10 + 2 is not below 12, so no more results are announced. With 20 items
    // it would hold 5, and 15 < 20 announces more.
    const auto first = static_cast<std::size_t>(*offset) * static_cast<std::size_t>(*count);
    const auto page = slice(items, first, static_cast<std::size_t>(*count));
    nlohmann::json answer = {
        {"type", "search"},
        {"query",
         {{"original", query}, {"more_results_available", first + page.size() < items.size()}}}};
    if (!page.empty()) {
        answer["web"] = {{"type", "search"}, {"results", page}, {"family_friendly", true}};
    }
    send_json(res, 200, answer);
}

}  // namespace

// The handler keeps a reference to the scenario, which therefore has to outlive the server.
void mount_brave(httplib::Server& server, Scenario& scenario) {
    server.Get("/res/v1/web/search",
               [&scenario](const httplib::Request& req, httplib::Response& res) {
                   search(scenario, req, res);
               });
}

}  // namespace fakes
