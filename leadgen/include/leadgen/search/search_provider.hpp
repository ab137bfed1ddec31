#pragma once
// SearchProvider: the common part of the three interchangeable web-search services.
//
// A provider owns its HTTP client object and is used by one thread at a time. The usage tracker,
// when attached, is not owned: it must outlive the provider (both live for one job or run).
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leadgen/net/http_response.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/search/search_types.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

class SearchProvider {
  public:
    virtual ~SearchProvider() = default;
    SearchProvider(const SearchProvider&) = delete;
    SearchProvider& operator=(const SearchProvider&) = delete;

    // The provider's key, also the usage service key it books under.
    const std::string& name() const { return name_; }
    // Results asked for per search, already limited to 1..10.
    int results_per_query() const { return results_per_query_; }

    // True when every key the provider needs is set.
    virtual bool configured() const { return !api_key_.empty(); }

    // The results in the provider's ranking order. Throws SearchError when this search failed
    // and QuotaExhaustedError when the provider cannot be used any more; nothing else for
    // network, HTTP or body trouble. Books usage only after a successful answer.
    virtual std::vector<RawResult> search(std::string_view query) = 0;

    // Remaining credit as display text, or nothing when the provider cannot tell.
    virtual std::optional<std::string> get_balance() { return std::nullopt; }

    // Attaches (or, with nullptr, detaches) the tracker that paid calls are booked on.
    void set_tracker(UsageTracker* tracker) { tracker_ = tracker; }
    UsageTracker* tracker() const { return tracker_; }

  protected:
    SearchProvider(std::string name, HttpSession session, std::string api_key,
                   long long results_per_query);

    HttpSession& session() { return session_; }
    const std::string& api_key() const { return api_key_; }

    // Books `units` under name() with the query as detail, when a tracker is attached.
    void record(double units, std::string_view query);

  private:
    std::string name_;
    HttpSession session_;
    std::string api_key_;
    int results_per_query_;
    UsageTracker* tracker_ = nullptr;
};

// The parsed JSON body of a provider's answer. Throws SearchError "通信エラー" without a
// response; QuotaExhaustedError for a status in `quota_statuses`, 401 or 403; SearchError for
// any other failure status or a body that is not JSON. Messages quote the first 200 characters
// of the body.
nlohmann::json check_response(const std::optional<HttpResponse>& response,
                              std::initializer_list<int> quota_statuses);

// item[key] when it is text, else the empty text: result lists come from outside.
std::string text_field(const nlohmann::json& item, std::string_view key);

}  // namespace leadgen
