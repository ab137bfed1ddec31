/*
 * Crawls one site from a start page and sums up the contact details its pages give. The start page
 * supplies the title, the description and the queue of further links; each page that parses adds
 * to one Findings object, which finish() turns into the result. A start page that is forbidden or
 * cannot be fetched ends the run with a status, while later failures only skip that page. Robots
 * rules are looked up before each fetch and cached by origin in the scraper, so they outlive a
 * single scrape() call.
 */
#include "leadgen/scrape/web_scraper.hpp"

#include <deque>
#include <map>
#include <string_view>
#include <unordered_set>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/scrape/excerpt.hpp"
#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/links.hpp"
#include "leadgen/scrape/page_fetch.hpp"
#include "leadgen/scrape/page_reader.hpp"
#include "leadgen/scrape/url.hpp"
#include "leadgen/text/joined.hpp"
#include "ordered_set.hpp"

namespace leadgen {
namespace {

constexpr double kRobotsTimeoutSeconds = 10.0;
// RFC 9309 asks crawlers to read at least 500 KiB of a robots file and allows ignoring the rest.
constexpr std::size_t kRobotsMaxBytes = 500 * 1024;

// The whole lines of the first kRobotsMaxBytes of a robots file cut off there: a rule cut in the
// middle could allow more than the site wrote ("Allow: /private" read as "Allow: /pr").
std::string_view whole_lines_within_limit(std::string_view body) {
    body = body.substr(0, kRobotsMaxBytes);
    // A body without a line break gives an empty text, because its only line may itself be cut. A
    // cut right after a line break loses nothing.
    const auto end = body.find_last_of("\r\n");
    return end == std::string_view::npos ? std::string_view() : body.substr(0, end + 1);
}

// What the pages of one site add up to.
struct Findings {
    NumberBook phones;
    NumberBook faxes;
    detail::OrderedSet emails;
    std::map<std::string, std::string> email_pages;  // address → the first page it was on
    detail::OrderedSet forms;
    PageTexts pages;
    std::string sales_refusal;

    // `page` is taken by value so that its texts can be moved out. Pages must be added in the
    // order they were read: the first refusal found stays, and emplace leaves an address with the
    // page that named it first.
    void add(const std::string& url, PageFindings page) {
        for (const auto& display : page.tel_numbers) phones.add(display);
        for (const auto& display : page.numbers.phones) phones.add(display);
        for (const auto& display : page.numbers.faxes) faxes.add(display);
        emails.add_all(page.emails);
        for (const auto& email : page.emails) email_pages.emplace(email, url);
        forms.add_all(page.forms);
        if (sales_refusal.empty()) sales_refusal = std::move(page.sales_refusal);
        pages.emplace_back(url, std::move(page.text));
    }
};

// A list for the log line: comma-separated, or "-" when empty.
std::string log_list(const std::vector<std::string>& values) {
    return values.empty() ? "-" : joined(values, ",");
}

void finish(Findings& findings, long long excerpt_chars, ScrapeResult& result) {
    for (const auto& [digits, display] : findings.phones.entries()) {
        result.phone_numbers.push_back(display);
    }
    for (const auto& [digits, display] : findings.faxes.entries()) {
        // A number seen as a telephone number on any page is not listed as a fax number too. That
        // is known only once all pages are in, so the check is made here and not in add().
        if (!findings.phones.contains_digits(digits)) result.fax_numbers.push_back(display);
    }
    result.emails = findings.emails.take();
    // Keeps email_pages parallel to emails: entry i is the page of address i. add() puts each
    // address into both containers, so the lookup finds a page.
    for (const auto& email : result.emails)
        result.email_pages.push_back(findings.email_pages[email]);
    result.contact_form_urls = findings.forms.take();
    result.sales_refusal = findings.sales_refusal;
    result.text_excerpt = build_excerpt(findings.pages, excerpt_chars);
}

}  // namespace

// config_ must be declared before session_ and robots_agent_, since both initializers read
// config_.user_agent after `config` has been moved from.
WebScraper::WebScraper(ScraperConfig config)
    : config_(std::move(config)),
      session_(create_site_session(config_.user_agent)),
      robots_agent_(robots_product_token(config_.user_agent)) {}

ScrapeResult WebScraper::scrape(const std::string& start_url) {
    auto log = get_logger("scraper");
    ScrapeResult result;
    result.url = start_url;
    Findings findings;
    std::deque<std::string> queue{start_url};
    std::unordered_set<std::string> visited;

    // The limit counts URLs taken up, not pages read: with a limit of 3, a forbidden or failed
    // page uses up one of the three.
    while (!queue.empty() && static_cast<long long>(visited.size()) < config_.max_pages_per_site) {
        const std::string url = std::move(queue.front());
        queue.pop_front();
        if (!visited.insert(url).second) continue;
        const bool first = visited.size() == 1;

        if (!allowed_by_robots(url)) {
            log->info("robots.txt により取得をスキップ: {}", url);
            if (first) {
                result.status = "blocked_by_robots";
                return result;
            }
            continue;
        }
        auto page = fetch_html(session_, url, config_);
        if (!page) {
            if (first) {
                result.status = "fetch_failed";
                result.error = "トップページの取得に失敗";
                return result;
            }
            continue;
        }
        // Counted before parsing, so a page that was fetched but cannot be parsed still appears in
        // the total. If that is the start page, no links are queued and the loop ends.
        ++result.pages_visited;
        std::optional<HtmlDocument> document;
        try {
            document = HtmlDocument::parse(page->text);
        } catch (const HtmlParseError& error) {
            log->warn("HTML解析エラー: {} - {}", url, error.what());
            continue;
        }

        if (first) {
            result.url = page->url;
            result.title = page_title(*document);
            result.description = page_description(*document);
            // Links come from the first page alone, so the crawl goes one level deep. They are
            // resolved against page->url, the address after redirects, and not against the one
            // requested.
            for (auto& link : candidate_links(*document, page->url, config_.max_pages_per_site)) {
                queue.push_back(std::move(link));
            }
        }
        // The last argument tells read_page whether a refusal is still wanted; once one page has
        // given it, later pages need not supply another.
        findings.add(page->url, read_page(*document, page->url, findings.sales_refusal.empty()));
    }

    finish(findings, config_.excerpt_chars, result);
    log->info("スクレイピング完了: {} ({}ページ, TEL={}, FAX={}, MAIL={}, FORM={}{})", result.url,
              result.pages_visited, log_list(result.phone_numbers), log_list(result.fax_numbers),
              log_list(result.emails), log_list(result.contact_form_urls),
              result.sales_refusal.empty() ? "" : ", 営業お断り表記あり");
    return result;
}

bool WebScraper::allowed_by_robots(const std::string& url) {
    if (!config_.respect_robots_txt) return true;
    const auto parts = parse_url(url);
    // A URL that cannot be parsed cannot be fetched either; the fetch reports it.
    if (!parts) return true;
    const std::string origin = origin_of(*parts);
    auto cached = robots_.find(origin);
    // An empty result is cached as well, so a robots file that could not be loaded is not
    // requested again for this origin.
    if (cached == robots_.end()) cached = robots_.emplace(origin, load_robots(origin)).first;
    return !cached->second || cached->second->allowed(robots_agent_, url);
}

std::optional<RobotsRules> WebScraper::load_robots(const std::string& origin) {
    const auto response =
        request_with_retry(session_, "GET", origin + "/robots.txt",
                           {.max_retries = 0, .timeout = kRobotsTimeoutSeconds, .label = "robots"},
                           {.max_body_bytes = kRobotsMaxBytes, .keep_truncated = true});
    // No answer and a server error both give an empty result, which allowed_by_robots treats as
    // permission. A 401 or 403 forbids the whole site, and other failures such as 404 allow it.
    if (!response || response->status >= 500) return std::nullopt;
    if (response->status == 401 || response->status == 403) return RobotsRules::disallow_all();
    if (!response->ok()) return RobotsRules::allow_all();
    if (!response->truncated) return RobotsRules::parse(response->content);
    get_logger("scraper")->warn("robots.txt が大きすぎるため先頭 {} バイトまでを読みます: {}",
                                kRobotsMaxBytes, origin);
    return RobotsRules::parse(whole_lines_within_limit(response->content));
}

}  // namespace leadgen
