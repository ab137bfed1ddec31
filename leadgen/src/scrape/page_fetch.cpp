#include "leadgen/scrape/page_fetch.hpp"

#include <algorithm>
#include <stdexcept>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/sleep.hpp"
#include "leadgen/scrape/page_charset.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {

std::optional<FetchedPage> fetch_html(HttpSession& session, const std::string& url,
                                      const ScraperConfig& config) {
    auto log = get_logger("scraper");
    std::optional<HttpResponse> response;
    try {
        // The size limit applies while the page arrives; a longer page stops the transfer and
        // comes back truncated, so the size check below reports it.
        response = request_with_retry(
            session, "GET", url,
            {.max_retries = 1, .timeout = config.timeout_seconds, .label = "scraper"},
            {.max_body_bytes = static_cast<std::size_t>(std::max(0LL, config.max_response_bytes)),
             .keep_truncated = true});
    } catch (const std::invalid_argument& error) {
        // Only a bad setting gets here (a time-out of zero or less).
        log->error("取得できません（設定を確認してください）: {} - {}", url, error.what());
    }
    sleep_seconds(config.sleep_seconds);
    if (!response) return std::nullopt;

    if (!response->ok()) {
        log->warn("取得失敗 HTTP {}: {}", response->status, url);
        return std::nullopt;
    }
    const std::string content_type = response->header("Content-Type").value_or("");
    if (utf8_to_lower(content_type).find("html") == std::string::npos) {
        log->debug("HTML以外のためスキップ ({}): {}", content_type, url);
        return std::nullopt;
    }
    if (static_cast<long long>(response->content.size()) > config.max_response_bytes) {
        log->warn("レスポンスが大きすぎるためスキップ ({} bytes): {}", response->content.size(),
                  url);
        return std::nullopt;
    }
    return FetchedPage{response->url, decode_page(response->content, response->charset())};
}

}  // namespace leadgen
