/*
 * Runs the scraper against local fake sites and raw servers and checks what it returns, requests,
 * logs and waits for. A typical test starts from fresh fakes, scripts special answers, sets up the
 * sleep and log recorders and only then calls scrape(). Request lists are compared in order,
 * robots file included, which shows both what was fetched and what was left alone. The recorded
 * waits show the pause after each page and any retry.
 */
#include "leadgen/scrape/web_scraper.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "testing/free_port.hpp"
#include "testing/log_capture.hpp"
#include "testing/raw_http_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::free_port;

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using kovanta::testing::ScopedEnv;
using testing::SleepRecorder;
using Strings = std::vector<std::string>;

constexpr const char* kYamato = "yamato-seiki";

// Paths (with query) the fakes served for `site`, oldest first. The fakes record a page after
// sending it, so the last record may trail the answer a little: wait for `count` of them.
Strings fetched(const fakes::FakesProcess& fakes, const std::string& site, std::size_t count) {
    Strings out;
    // Polls for at most 100 rounds of 20 ms, about two seconds. After that the list is returned as
    // it stands, so a missing request shows up as a failed comparison and not as a hang.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each round reads the full record again, so entries from the round before must go or they
        // would appear twice.
        out.clear();
        for (const auto& request : fakes.requests()) {
            const std::string host = request["headers"].value("Host", "");
            // Matches the start of the Host header only, because a port may follow the name.
            if (host.starts_with(site + ".localhost")) out.push_back(request["target"]);
        }
        // More requests than expected also end the wait and are returned, so a surplus fetch makes
        // the caller's comparison fail. A count of 0 returns after the first look, without waiting
        // for late records.
        if (out.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out;
}

// Takes the number to wait for from the expected list, so a call site cannot let the two drift
// apart.
Strings fetched(const fakes::FakesProcess& fakes, const std::string& site,
                const Strings& expected) {
    return fetched(fakes, site, expected.size());
}

// Level and whole message must both match; a line that merely contains the text does not count.
bool logged(const LogCapture& log, spdlog::level::level_enum level, const std::string& line) {
    for (const auto& entry : log.lines()) {
        if (entry.level == level && entry.message == line) return true;
    }
    return false;
}

// Builds a script entry that replaces the site's own robots file for this host. It takes effect
// only when passed to fakes.script(), which has to happen before the scrape.
nlohmann::json robots_answer(int status, const std::string& body = "", int delay_ms = 0) {
    return {{"path", "/robots.txt"},
            {"host", "yamato-seiki.localhost"},
            {"status", status},
            {"body", body},
            {"delay_ms", delay_ms}};
}

TEST(WebScraper, ReadsTheFirstPageThenTheCompanyAndContactPages) {
    auto& fakes = fresh_fakes();
    const std::string site = fakes.site_url(kYamato);
    SleepRecorder sleeps;
    LogCapture log(get_logger("scraper"));
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult result = scraper.scrape(site + "/");

    EXPECT_EQ(result.status, "ok");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.url, site + "/");
    // The default configuration stops after three URLs. The robots file is not one of them,
    // although it is in the request list below.
    EXPECT_EQ(result.pages_visited, 3);
    const Strings pages = {"/robots.txt", "/", "/company/", "/contact/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    // One pause of two seconds follows each of the three pages; the robots request adds none.
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{2, 2, 2}));
    // Goes over every recorded request, so the robots file must be asked for under the same user
    // agent as the pages.
    for (const auto& request : fakes.requests()) {
        EXPECT_EQ(request["headers"]["User-Agent"], "Mozilla/5.0 (compatible; Tarvix/1.0)");
    }

    EXPECT_EQ(result.title, "大和精機株式会社｜精密部品の切削加工・神戸");
    EXPECT_EQ(result.description,
              "神戸市西区の精密部品メーカー。旋盤・マシニングによる試作から量産まで対応します。");
    // The tel: link's bare digits give way to the page's hyphenated form.
    EXPECT_EQ(result.phone_numbers, (Strings{"078-123-4567", "03-5555-0123"}));
    EXPECT_EQ(result.fax_numbers, (Strings{"078-123-4568", "03-5555-0124"}));
    // mailto on the first page; Cloudflare span, then link; "[at]" in the text.
    EXPECT_EQ(result.emails, (Strings{"info@yamato-seiki.co.jp", "saiyo@yamato-seiki.co.jp",
                                      "sales@yamato-seiki.co.jp"}));
    // Runs parallel to the addresses above: the first was found on the start page, the other two
    // on the company page.
    EXPECT_EQ(result.email_pages, (Strings{site + "/", site + "/company/", site + "/company/"}));
    // The search forms in every header do not count.
    EXPECT_EQ(result.contact_form_urls,
              (Strings{site + "/contact/",
                       "https://docs.google.com/forms/d/e/1FAIpQLSfYamatoSeikiExample/viewform"}));
    EXPECT_EQ(result.sales_refusal,
              "お気軽にどうぞ。 ※営業目的のお電話・メールはご遠慮ください。 会社名");

    // The excerpt keeps the pages in the order they were read, each under its own heading and set
    // apart by a blank line, as the next checks show.
    EXPECT_TRUE(result.text_excerpt.starts_with("[ページ: /]\n大和精機株式会社|精密部品"));
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /company/]\n会社概要|大和精機"),
              std::string::npos);
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /contact/]\nお問い合わせ|"),
              std::string::npos);
    EXPECT_EQ(result.text_excerpt.find("JavaScript"), std::string::npos);  // noscript is hidden

    // The log line repeats the result's lists joined by commas, and the refusal remark at its end
    // appears only because a refusal was found.
    EXPECT_TRUE(logged(log, spdlog::level::info,
                       "スクレイピング完了: " + site +
                           "/ (3ページ, TEL=078-123-4567,03-5555-0123, "
                           "FAX=078-123-4568,03-5555-0124, "
                           "MAIL=info@yamato-seiki.co.jp,saiyo@yamato-seiki.co.jp,"
                           "sales@yamato-seiki.co.jp, FORM=" +
                           site +
                           "/contact/,https://docs.google.com/forms/d/e/"
                           "1FAIpQLSfYamatoSeikiExample/viewform, 営業お断り表記あり)"));
}

TEST(WebScraper, MorePagesReachTheAccessPage) {
    auto& fakes = fresh_fakes();
    SleepRecorder sleeps;
    ScraperConfig config;
    config.max_pages_per_site = 10;
    config.sleep_seconds = 0.5;
    WebScraper scraper(config);

    // The start URL has no trailing slash here, yet the request recorded for it is "/".
    const ScrapeResult result = scraper.scrape(fakes.site_url(kYamato));

    const Strings pages = {"/robots.txt", "/", "/company/", "/contact/", "/access/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    // The limit of 10 is not reached: the start page gives three further links, and the crawl ends
    // when the queue is empty.
    EXPECT_EQ(result.pages_visited, 4);
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    // Three plus one page: a share of 500 characters each.
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /access/]\nアクセス|"), std::string::npos);
}

TEST(WebScraper, RobotsOutcomesForTheFirstPage) {
    // In each case `requests` holds what the site should see. A list ending in "/" means the page
    // itself was fetched, and a list with only the robots file means the crawl stopped before it.
    const struct {
        const char* name;
        std::optional<nlohmann::json> robots;  // nothing: the fixture's own file
        bool respect = true;
        const char* status;
        Strings requests;
    } cases[] = {
        {"the site's own file", std::nullopt, true, "ok", {"/robots.txt", "/"}},
        {"403 forbids everything", robots_answer(403), true, "blocked_by_robots", {"/robots.txt"}},
        {"401 forbids everything", robots_answer(401), true, "blocked_by_robots", {"/robots.txt"}},
        {"404 allows everything", robots_answer(404), true, "ok", {"/robots.txt", "/"}},
        {"500 allows everything", robots_answer(500), true, "ok", {"/robots.txt", "/"}},
        {"our group forbids",
         robots_answer(200, "User-agent: *\nAllow: /\n\nUser-agent: tarvix\nDisallow: /\n"),
         true,
         "blocked_by_robots",
         {"/robots.txt"}},
        {"our group allows what * forbids",
         robots_answer(200, "User-agent: *\nDisallow: /\n\nUser-agent: Tarvix\nAllow: /\n"),
         true,
         "ok",
         {"/robots.txt", "/"}},
        {"not obeyed when switched off", robots_answer(403), false, "ok", {"/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fakes = fresh_fakes();
        if (c.robots) fakes.script(*c.robots);
        const std::string start = fakes.site_url(kYamato) + "/";
        SleepRecorder sleeps;
        LogCapture log(get_logger("scraper"));
        ScraperConfig config;
        // One page is enough, as only the decision about the start page matters; further links
        // would just lengthen the request lists.
        config.max_pages_per_site = 1;
        config.respect_robots_txt = c.respect;
        WebScraper scraper(config);

        const ScrapeResult result = scraper.scrape(start);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(fetched(fakes, kYamato, c.requests), c.requests);
        // Derives the page count from the table: {"/robots.txt"} ends in something other than "/"
        // and gives 0, while {"/"} and {"/robots.txt", "/"} give 1.
        EXPECT_EQ(result.pages_visited, c.requests.back() == "/" ? 1 : 0);
        // Robots files cost no pause.
        EXPECT_EQ(static_cast<long long>(sleeps.waits().size()), result.pages_visited);
        // Compares two truth values, so the line must be there when the page is blocked and must
        // be absent otherwise.
        EXPECT_EQ(logged(log, spdlog::level::info, "robots.txt により取得をスキップ: " + start),
                  result.status == "blocked_by_robots");
        if (result.status == "blocked_by_robots") {
            // The address is stored before the robots check, so a blocked result still names the
            // start URL, while the title stays empty because no page was parsed.
            EXPECT_EQ(result.url, start);
            EXPECT_EQ(result.title, "");
        }
    }
}

TEST(WebScraper, RobotsFileThatTimesOutAllowsEverything) {
    auto& fakes = fresh_fakes();
    // Past the 10 s robots time-out by more than the second within which a stall is noticed.
    fakes.script(robots_answer(200, "User-agent: *\nDisallow: /\n", 11'500));
    SleepRecorder sleeps;
    ScraperConfig config;
    config.max_pages_per_site = 1;
    WebScraper scraper(config);

    const ScrapeResult result = scraper.scrape(fakes.site_url(kYamato) + "/");

    // The scripted file forbids the whole site, so "ok" shows that its rules were dropped and the
    // missing answer was taken as permission.
    EXPECT_EQ(result.status, "ok");
    EXPECT_EQ(result.pages_visited, 1);
    EXPECT_EQ(sleeps.waits(), std::vector<double>{2});  // no retry for robots files
}

TEST(WebScraper, RobotsFileIsReadOncePerOriginAndSkipsForbiddenFurtherPages) {
    auto& fakes = fresh_fakes();
    fakes.script(robots_answer(200, "User-agent: Tarvix\nDisallow: /company/\n"));
    const std::string site = fakes.site_url(kYamato);
    SleepRecorder sleeps;
    LogCapture log(get_logger("scraper"));
    WebScraper scraper(ScraperConfig{});

    // Both runs use the same scraper, so the second finds the robots rules in its cache. The set
    // of visited URLs belongs to a single run, which is why the pages are fetched again.
    const ScrapeResult first = scraper.scrape(site + "/");
    const ScrapeResult again = scraper.scrape(site + "/");

    // The company page counts as visited, so the third URL is the contact page.
    EXPECT_EQ(first.pages_visited, 2);
    EXPECT_EQ(again.pages_visited, 2);
    // One robots request serves both runs, and the company page is absent from each of them.
    const Strings pages = {"/robots.txt", "/", "/contact/", "/", "/contact/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_TRUE(
        logged(log, spdlog::level::info, "robots.txt により取得をスキップ: " + site + "/company/"));
    // What only the company page says is missing.
    EXPECT_EQ(first.emails, Strings{"info@yamato-seiki.co.jp"});
    EXPECT_EQ(first.fax_numbers, Strings{"078-123-4568"});
}

TEST(WebScraper, FirstPageOutcomes) {
    // The tags take 12 + 14 = 26 bytes, so the document is exactly 2,000,000 bytes long. The case
    // over the limit adds a single blank.
    const std::string big_html =
        "<html><body>" + std::string(2'000'000 - 26, 'x') + "</body></html>";
    const nlohmann::json html_headers = {{"Content-Type", "text/html; charset=utf-8"}};
    // An empty `log_line` marks the case whose message ends in the parser's own text; there only
    // the beginning of the line is compared.
    const struct {
        const char* name;
        const char* path;
        std::optional<nlohmann::json> script;
        const char* status;
        long long pages;
        spdlog::level::level_enum level;
        const char* log_line;  // {U} stands for the URL
    } cases[] = {
        {"a PDF", "/catalog.pdf", std::nullopt, "fetch_failed", 0, spdlog::level::debug,
         "HTML以外のためスキップ (application/pdf): {U}"},
        {"404", "/missing/", std::nullopt, "fetch_failed", 0, spdlog::level::warn,
         "取得失敗 HTTP 404: {U}"},
        {"one byte over the limit", "/big.html",
         nlohmann::json{{"path", "/big.html"}, {"headers", html_headers}, {"body", big_html + " "}},
         "fetch_failed", 0, spdlog::level::warn,
         "レスポンスが大きすぎるためスキップ (2000001 bytes): {U}"},
        {"exactly at the limit", "/big.html",
         nlohmann::json{{"path", "/big.html"}, {"headers", html_headers}, {"body", big_html}}, "ok",
         1, spdlog::level::info, "スクレイピング完了: {U} (1ページ, TEL=-, FAX=-, MAIL=-, FORM=-)"},
        {"plain text", "/plain", nlohmann::json{{"path", "/plain"}, {"body", "<p>会社概要</p>"}},
         "fetch_failed", 0, spdlog::level::debug,
         "HTML以外のためスキップ (text/plain; charset=utf-8): {U}"},
        {"an empty page counts but gives nothing", "/empty.html",
         nlohmann::json{{"path", "/empty.html"}, {"headers", html_headers}, {"body", ""}}, "ok", 1,
         spdlog::level::warn, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fakes = fresh_fakes();
        if (c.script) {
            // The table is const, so the host is set on a copy. It ties the scripted answer to
            // this one site.
            auto script = *c.script;
            script["host"] = "yamato-seiki.localhost";
            fakes.script(script);
        }
        const std::string url = fakes.site_url(kYamato) + c.path;
        SleepRecorder sleeps;
        LogCapture log(get_logger("scraper"));
        WebScraper scraper(ScraperConfig{});

        const ScrapeResult result = scraper.scrape(url);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, result.status == "ok" ? "" : "トップページの取得に失敗");
        // The empty document counts as one page with status "ok", because pages are counted before
        // they are parsed and a parse error on the start page does not change the status.
        EXPECT_EQ(result.pages_visited, c.pages);
        // Success and failure alike cost exactly one pause, and neither a 404 nor an oversized
        // answer leads to a retry.
        EXPECT_EQ(sleeps.waits(), std::vector<double>{2});
        std::string line = c.log_line;
        if (line.empty()) {
            line = "HTML解析エラー: " + url + " - ";
            bool found = false;
            for (const auto& entry : log.lines()) {
                found = found || (entry.level == c.level && entry.message.starts_with(line));
            }
            EXPECT_TRUE(found) << line;
            continue;
        }
        // Every non-empty log_line has to contain {U}: without it find() returns npos and
        // replace() throws std::out_of_range.
        line.replace(line.find("{U}"), 3, url);
        EXPECT_TRUE(logged(log, c.level, line)) << line;
    }
}

TEST(WebScraper, NoResponseFailsTheFirstPage) {
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");  // a closed port, not a refused address
    // The robots request meets the same closed port first. It gets no answer, which counts as
    // permission, so the page is still tried and fails by itself.
    const std::string url = "http://127.0.0.1:" + std::to_string(free_port()) + "/";
    SleepRecorder sleeps;
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult result = scraper.scrape(url);

    EXPECT_EQ(result.status, "fetch_failed");
    EXPECT_EQ(result.error, "トップページの取得に失敗");
    EXPECT_EQ(result.url, url);
    // One retry after its back-off, then the pause after the page.
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{2, 2}));
}

// Sites that would hold the single worker or fill its memory fail like unreachable ones, soon.
TEST(WebScraper, TricklingAndInflatingFirstPagesFailSoon) {
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    // The page is 26 + 200 = 226 bytes long, so at one byte every 0.3 s it would take over a
    // minute. Only a deadline for the whole transfer can end it, since bytes keep arriving.
    const std::string page = "<html><body>" + std::string(200, 'x') + "</body></html>";
    const struct {
        const char* name;
        kovanta::testing::RawHttpServer::Handler handler;
        std::string log_line;  // on the "scraper" logger, without the URL; empty for none
    } cases[] = {
        {"a byte every 0.3 s against a 1 s time-out: the 4 s deadline ends it",
         kovanta::testing::trickle(page, std::chrono::milliseconds(300)), ""},
        {"64 MiB inflated from a small gzip answer",
         kovanta::testing::gzip_answer(kovanta::testing::gzip_of_repeated(' ', 64 * 1024 * 1024)),
         "レスポンスが大きすぎるためスキップ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kovanta::testing::RawHttpServer site(c.handler);
        const std::string url = site.url("hostile.localhost") + "/";
        SleepRecorder sleeps;
        LogCapture log(get_logger("scraper"));
        ScraperConfig config;
        config.timeout_seconds = 1;
        // Without a robots request the page is the only thing asked for, so the single connection
        // checked below also proves that there was no retry.
        config.respect_robots_txt = false;
        WebScraper scraper(config);
        const auto started = std::chrono::steady_clock::now();

        const ScrapeResult result = scraper.scrape(url);

        // Leaves two seconds of slack above the 4 s deadline named in the first case. The clock
        // starts after the server is up, so its start-up is not counted.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
        EXPECT_EQ(result.status, "fetch_failed");
        EXPECT_EQ(result.pages_visited, 0);
        EXPECT_EQ(sleeps.waits(), std::vector<double>{2}) << "no retry, then the pause";
        EXPECT_EQ(site.connections(), 1);
        if (!c.log_line.empty()) {
            // Stopped one delivery past the 2,000,000 byte limit, not at 64 MiB.
            const auto lines = log.messages();
            // Stops the test here if nothing was logged, because front() on an empty list is
            // undefined.
            ASSERT_FALSE(lines.empty());
            const std::string& line = lines.front();
            EXPECT_TRUE(line.starts_with(c.log_line + " (")) << line;
            // stoll stops at the first character that is not a digit, so "(2000001 bytes)" is read
            // as 2000001.
            const long long bytes = std::stoll(line.substr(line.find('(') + 1));
            EXPECT_GT(bytes, 2'000'000);
            // The upper bound is 2,016,384 bytes: the limit plus one delivery of at most 16 KiB.
            EXPECT_LE(bytes, 2'000'000 + 16 * 1024);
        }
    }
}

// A robots file is read up to 500 KiB: rules beyond are ignored (here one that would forbid the
// whole site), and the transfer stops there rather than taking in all of it.
TEST(WebScraper, OversizedRobotsFileIsReadOnlyToItsLimit) {
    auto& fakes = fresh_fakes();
    std::string robots = "User-agent: *\nDisallow: /company/\n";
    while (robots.size() < 2'000'000) robots += "# " + std::string(60, '.') + "\n";
    // Lies beyond 2,000,000 bytes, far past the limit. Were it read, the start page would be
    // blocked and the status would not be "ok".
    robots += "Disallow: /\n";
    fakes.script(robots_answer(200, robots));
    const std::string site = fakes.site_url(kYamato);
    SleepRecorder sleeps;
    LogCapture log(get_logger("scraper"));
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult result = scraper.scrape(site + "/");

    // The company page counts as visited, so the third URL is the contact page.
    EXPECT_EQ(result.status, "ok");
    EXPECT_EQ(result.pages_visited, 2);
    // The company page is missing, which shows that the part within the limit is obeyed and that
    // truncation does not discard the whole file.
    const Strings pages = {"/robots.txt", "/", "/contact/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_TRUE(
        logged(log, spdlog::level::info, "robots.txt により取得をスキップ: " + site + "/company/"));
    EXPECT_TRUE(logged(log, spdlog::level::warn,
                       "robots.txt が大きすぎるため先頭 512000 バイトまでを読みます: " + site));
}

// A site whose name resolves to this machine fails like an unreachable one, robots file included,
// unless the test switch is on; it never throws out of the scraper.
TEST(WebScraper, SiteOnAnInternalAddressIsRefusedWithoutTheTestSwitch) {
    // The refused run comes first and the allowed one second, each with fresh fakes and its own
    // setting, so the only difference between them is the switch.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "switch on" : "switch off");
        auto& fakes = fresh_fakes();
        ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", allowed ? "1" : "0");
        const std::string url = fakes.site_url(kYamato) + "/";
        SleepRecorder sleeps;
        // The refusals are reported on the "http" logger, not on the scraper's own.
        LogCapture log(get_logger("http"));
        ScraperConfig config;
        config.max_pages_per_site = 1;
        WebScraper scraper(config);

        const ScrapeResult result = scraper.scrape(url);

        EXPECT_EQ(result.status, allowed ? "ok" : "fetch_failed");
        EXPECT_EQ(result.pages_visited, allowed ? 1 : 0);
        // With the switch off the expected count is 0, so fetched() takes one look and returns.
        // With it on, the robots file and the page make two.
        EXPECT_EQ(fetched(fakes, kYamato, allowed ? 2 : 0).size(), allowed ? 2u : 0u);
        // The pause is the same in both runs: a refused page is followed by it too, and no retry
        // adds a second one.
        EXPECT_EQ(sleeps.waits(), std::vector<double>{2});
        // The name resolves to 127.0.0.1 and ::1; which of them is named last depends on the
        // resolver's order.
        Strings lines = log.messages();
        for (auto& line : lines) {
            if (const auto at = line.find("::1 "); at != std::string::npos) {
                // Replaces the three characters "::1" and leaves the blank after them, so either
                // address ends up as the same text.
                line.replace(at, 3, "127.0.0.1");
            }
        }
        // A refused run logs two lines, first for the robots file and then for the page. The
        // refused robots request counts as no answer, so it does not block the page.
        const Strings expected_log =
            allowed
                ? Strings{}
                : Strings{"[robots] リクエスト失敗（リトライ不可）: " + fakes.site_url(kYamato) +
                              "/robots.txt - 内部アドレス 127.0.0.1 への接続を拒否しました",
                          "[scraper] リクエスト失敗（リトライ不可）: " + url +
                              " - 内部アドレス 127.0.0.1 への接続を拒否しました"};
        EXPECT_EQ(lines, expected_log);
    }
}

TEST(WebScraper, FinalUrlAfterRedirectsIsTheBase) {
    auto& fakes = fresh_fakes();
    fakes.script({{"path", "/old/"},
                  {"host", "yamato-seiki.localhost"},
                  {"status", 301},
                  {"headers", {{"Location", "/"}}}});
    const std::string site = fakes.site_url(kYamato);
    SleepRecorder sleeps;
    ScraperConfig config;
    // The redirect takes up one URL, not two: /old/ and the page it leads to count as the first,
    // so one further page fits within the limit.
    config.max_pages_per_site = 2;
    WebScraper scraper(config);

    const ScrapeResult result = scraper.scrape(site + "/old/");

    // The result names the address reached after the redirect, not the one passed to scrape().
    EXPECT_EQ(result.url, site + "/");
    const Strings pages = {"/robots.txt", "/old/", "/", "/company/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_EQ(result.pages_visited, 2);
}

TEST(WebScraper, ShiftJisAndEucJpSites) {
    // Each case lists three pages after the robots file, and the last of them yields nothing. It
    // is requested and uses up the limit, but it is not counted as read.
    const struct {
        const char* site;
        Strings requests;
        const char* title;
        Strings phones;
        Strings faxes;
        Strings emails;
        const char* refusal;
    } cases[] = {
        {"naniwa-shoji",
         {"/robots.txt", "/", "/gaiyou.html", "/toiawase.html"},
         "浪速商事株式会社\u3000ホームページ",
         {"06-6123-4567", "03-3661-2234"},
         {"06-6123-4568", "06-6123-4599"},
         {"info@naniwa-shoji.co.jp"},
         "順不同) ※当社へのセールス・売り込みのお電話は固くお断りいたします。"},
        {"hokuto-kogyo",
         {"/robots.txt", "/", "/kaisha.html", "/jigyou.html"},
         "北斗工業株式会社 - 除雪機械・農業機械の販売と整備",
         {"011-234-5678", "090-1234-5678", "0166-22-3344"},
         {"011-234-5679", "0166-22-3345"},
         {"sales@hokutokogyo.jp"},
         "kogyo.jp ※セールス・勧誘のお電話はお断りしております。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        auto& fakes = fresh_fakes();
        SleepRecorder sleeps;
        WebScraper scraper(ScraperConfig{});

        const ScrapeResult result = scraper.scrape(fakes.site_url(c.site) + "/");

        EXPECT_EQ(result.status, "ok");
        EXPECT_EQ(fetched(fakes, c.site, c.requests), c.requests);
        EXPECT_EQ(result.pages_visited, 2);  // the third link is missing
        EXPECT_EQ(result.title, c.title);
        EXPECT_EQ(result.phone_numbers, c.phones);
        EXPECT_EQ(result.fax_numbers, c.faxes);
        EXPECT_EQ(result.emails, c.emails);
        EXPECT_EQ(result.sales_refusal, c.refusal);
        // Bytes decoded with the wrong character set often turn into replacement characters, so
        // their absence supports the exact title and refusal texts checked above.
        EXPECT_EQ(result.text_excerpt.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
    }
}

}  // namespace
}  // namespace leadgen
