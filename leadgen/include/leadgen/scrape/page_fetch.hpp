#pragma once
// Fetching one page of a company site for the scraper.
#include <optional>
#include <string>

#include "leadgen/config/sections.hpp"
#include "leadgen/net/http_session.hpp"

namespace leadgen {

struct FetchedPage {
    std::string url;   // final URL after redirects
    std::string text;  // the body decoded to UTF-8 (decode_page)
};

// GETs `url` through `session` (redirects followed, `timeout_seconds`, one retry, label
// "scraper"), then pauses `sleep_seconds` through sleep_seconds() whatever the outcome. Nothing,
// with a line on the "scraper" logger, when there is no response, the status is not a success
// ("取得失敗 HTTP %d: %s"), the Content-Type does not contain "html" in any letter case (debug
// "HTML以外のためスキップ (%s): %s") or the body is longer than `max_response_bytes`
// ("レスポンスが大きすぎるためスキップ (%d bytes): %s", with the bytes received when the transfer
// was stopped: the limit applies while the page arrives, after any Content-Encoding is undone).
// Each attempt also ends at the deadline of request_with_retry (four times the time-out).
// Never throws for network trouble.
// The calling thread must own `session`.
std::optional<FetchedPage> fetch_html(HttpSession& session, const std::string& url,
                                      const ScraperConfig& config);

}  // namespace leadgen
