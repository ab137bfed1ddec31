#pragma once
// Reads a company's web site: its first page and a few more pages of the same site chosen by
// link keywords (company profile, business, contact, access), and extracts what outreach needs.
//
// One scraper lives for one job or one batch run and is used by one thread. It owns its HTTP
// client object (a site client made with the configured user agent: a site whose name resolves to
// an internal address fails like an unreachable one) and a cache of robots rules per origin,
// so each robots file is read at most once per run; of a file longer than 500 KiB only the whole
// lines within the first 500 KiB are read. Every page fetch is followed by a pause of
// `sleep_seconds` (through sleep_seconds()); robots files cost one request per origin and no
// pause. Logs to the "scraper" logger.
#include <map>
#include <optional>
#include <string>

#include "leadgen/config/sections.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/scrape/robots.hpp"
#include "leadgen/scrape/scrape_result.hpp"

namespace leadgen {

class WebScraper {
  public:
    // Throws std::runtime_error only when no HTTP client object can be made.
    explicit WebScraper(ScraperConfig config);

    // Reads the site at `start_url`. Never throws for network, HTTP or markup trouble: the first
    // page decides the status ("blocked_by_robots", "fetch_failed" with the error
    // "トップページの取得に失敗", else "ok"); failures of further pages only skip them. Ends with
    // one info line "スクレイピング完了: ..." (lists joined by ",", "-" when empty).
    ScrapeResult scrape(const std::string& start_url);

  private:
    bool allowed_by_robots(const std::string& url);
    std::optional<RobotsRules> load_robots(const std::string& origin);

    ScraperConfig config_;
    HttpSession session_;
    std::string robots_agent_;  // the product token robots groups are matched against
    // Origin -> its rules; an empty entry means that no rules apply.
    std::map<std::string, std::optional<RobotsRules>> robots_;
};

}  // namespace leadgen
