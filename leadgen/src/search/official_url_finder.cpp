/*
 * Finds the probable official URL of a company with one search. find_official_url() builds the
 * query, asks the provider, drops excluded hosts, scores the rest with score_hit() and returns the
 * best one if it reaches min_score. A QuotaExhaustedError is remembered in off_reason_, after
 * which available() is false and later calls return at once.
 */
#include "leadgen/search/official_url_finder.hpp"

#include <utility>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/sleep.hpp"
#include "leadgen/search/hit_scoring.hpp"

namespace leadgen {
namespace {

// An empty area hint would leave a blank after the name, so both ends are trimmed; blank input
// gives an empty query.
std::string query_of(std::string_view name, std::string_view area_hint) {
    std::string query = std::string(name) + " " + std::string(area_hint);
    constexpr std::string_view kWhite = " \t\n\r\f\v";
    const auto first = query.find_first_not_of(kWhite);
    if (first == std::string::npos) return "";
    return query.substr(first, query.find_last_not_of(kWhite) - first + 1);
}

}  // namespace

OfficialUrlFinder::OfficialUrlFinder(std::unique_ptr<SearchProvider> provider, SearchConfig config)
    : provider_(std::move(provider)), config_(std::move(config)) {}

bool OfficialUrlFinder::available() const {
    return config_.enabled && provider_->configured() && !off_reason_;
}

std::optional<SearchHit> OfficialUrlFinder::find_official_url(std::string_view company_name,
                                                              std::string_view area_hint) {
    if (!available()) return std::nullopt;
    auto log = get_logger("search");
    std::vector<RawResult> results;
    try {
        results = provider_->search(query_of(company_name, area_hint));
        // The pause is repeated in every handler below, so a failed search also keeps the interval
        // before the next one.
        sleep_seconds(config_.request_interval_seconds);
    } catch (const QuotaExhaustedError& error) {
        sleep_seconds(config_.request_interval_seconds);
        // Nothing in this file clears it again, so the switch-off lasts as long as the finder.
        off_reason_ = error.what();
        log->error("検索API({})が利用できなくなりました。以降の検索をスキップします: {}",
                   provider_name(), error.what());
        return std::nullopt;
    } catch (const SearchError& error) {
        sleep_seconds(config_.request_interval_seconds);
        log->error("検索失敗({}): {} - {}", provider_name(), company_name, error.what());
        return std::nullopt;
    } catch (...) {
        // Other exceptions are not handled here; they go on to the caller after the pause.
        sleep_seconds(config_.request_interval_seconds);
        throw;
    }

    std::optional<SearchHit> best;
    for (const auto& result : results) {
        if (result.url.empty() || is_excluded(result.url, config_.excluded_domains)) continue;
        const int score =
            score_hit(company_name, area_hint, result.url, result.title, result.snippet);
        // Strictly higher: among equal scores the provider's ranking decides.
        if (!best || score > best->score) {
            best = SearchHit{result.url, result.title, result.snippet, score};
        }
    }
    // No best means that there were no results or all were skipped, logged as "-". With min_score
    // 0, even a result scoring 0 is accepted.
    if (!best || best->score < config_.min_score) {
        log->info("公式URL候補なし: {}（最高スコア={}）", company_name,
                  best ? std::to_string(best->score) : "-");
        return std::nullopt;
    }
    log->info("公式URL推定: {} → {} (score={})", company_name, best->url, best->score);
    return best;
}

}  // namespace leadgen
