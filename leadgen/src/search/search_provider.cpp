/*
 * Holds what the search providers share: the base class state, usage recording and the reading of
 * replies. check_response() turns a reply into JSON or an exception, and the type of exception
 * decides whether the finder skips one company or stops for good. text_field() then reads single
 * values without throwing on odd data.
 */
#include "leadgen/search/search_provider.hpp"

#include <algorithm>
#include <utility>

#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

constexpr std::size_t kBodyQuoteChars = 200;

}  // namespace

SearchProvider::SearchProvider(std::string name, HttpSession session, std::string api_key,
                               long long results_per_query)
    : name_(std::move(name)),
      session_(std::move(session)),
      api_key_(std::move(api_key)),
      results_per_query_(static_cast<int>(std::clamp(results_per_query, 1LL, 10LL))) {}

void SearchProvider::record(double units, std::string_view query) {
    // The tracker is optional; without one, usage is not recorded.
    if (tracker_ != nullptr) tracker_->record(name_, units, query);
}

nlohmann::json check_response(const std::optional<HttpResponse>& response,
                              std::initializer_list<int> quota_statuses) {
    if (!response) throw SearchError("通信エラー");
    const int status = response->status;
    const auto quote = [&] { return utf8_prefix(response->text(), kBodyQuoteChars); };
    const std::string code = std::to_string(status);
    // The caller's list comes first, so 402 means used-up quota for Brave but a plain SearchError
    // for Google.
    if (std::find(quota_statuses.begin(), quota_statuses.end(), status) != quota_statuses.end()) {
        throw QuotaExhaustedError("HTTP " + code + ": " + quote());
    }
    if (status == 401 || status == 403) {
        throw QuotaExhaustedError("認証エラー HTTP " + code + "（APIキーを確認）: " + quote());
    }
    if (!response->ok()) throw SearchError("HTTP " + code + ": " + quote());
    // The false turns off parse exceptions; a broken body comes back as discarded and is reported
    // as a SearchError.
    auto body = nlohmann::json::parse(response->content, nullptr, false);
    if (body.is_discarded()) throw SearchError("JSON解析に失敗");
    return body;
}

std::string text_field(const nlohmann::json& item, std::string_view key) {
    if (!item.is_object()) return "";
    const auto it = item.find(key);
    // A missing key, null or number gives "", and the finder skips results whose url is empty.
    return it != item.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace leadgen
