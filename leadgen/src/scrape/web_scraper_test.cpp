#include "leadgen/scrape/web_scraper.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../testing/closed_port.hpp"
#include "../testing/fakes_server.hpp"
#include "../testing/log_capture.hpp"

namespace leadgen {
namespace {

using testing::closed_port;

using testing::fresh_fakes;
using testing::LogCapture;
using testing::SleepRecorder;
using Strings = std::vector<std::string>;

constexpr const char* kYamato = "yamato-seiki";

// Paths (with query) the fakes served for `site`, oldest first. The fakes record a page after
// sending it, so the last record may trail the answer a little: wait for `count` of them.
Strings fetched(const fakes::FakesProcess& fakes, const std::string& site, std::size_t count) {
    Strings out;
    for (int attempt = 0; attempt < 100; ++attempt) {
        out.clear();
        for (const auto& request : fakes.requests()) {
            const std::string host = request["headers"].value("Host", "");
            if (host.starts_with(site + ".localhost")) out.push_back(request["target"]);
        }
        if (out.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out;
}

Strings fetched(const fakes::FakesProcess& fakes, const std::string& site,
                const Strings& expected) {
    return fetched(fakes, site, expected.size());
}

bool logged(const LogCapture& log, spdlog::level::level_enum level, const std::string& line) {
    for (const auto& entry : log.lines()) {
        if (entry.level == level && entry.message == line) return true;
    }
    return false;
}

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
    LogCapture log("scraper");
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult result = scraper.scrape(site + "/");

    EXPECT_EQ(result.status, "ok");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.url, site + "/");
    EXPECT_EQ(result.pages_visited, 3);
    const Strings pages = {"/robots.txt", "/", "/company/", "/contact/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{2, 2, 2}));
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
    // The search forms in every header do not count.
    EXPECT_EQ(result.contact_form_urls,
              (Strings{site + "/contact/",
                       "https://docs.google.com/forms/d/e/1FAIpQLSfYamatoSeikiExample/viewform"}));
    EXPECT_EQ(result.sales_refusal,
              "お気軽にどうぞ。 ※営業目的のお電話・メールはご遠慮ください。 会社名");

    EXPECT_TRUE(result.text_excerpt.starts_with("[ページ: /]\n大和精機株式会社|精密部品"));
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /company/]\n会社概要|大和精機"),
              std::string::npos);
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /contact/]\nお問い合わせ|"),
              std::string::npos);
    EXPECT_EQ(result.text_excerpt.find("JavaScript"), std::string::npos);  // noscript is hidden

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

    const ScrapeResult result = scraper.scrape(fakes.site_url(kYamato));

    const Strings pages = {"/robots.txt", "/", "/company/", "/contact/", "/access/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_EQ(result.pages_visited, 4);
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    // Three plus one page: a share of 500 characters each.
    EXPECT_NE(result.text_excerpt.find("\n\n[ページ: /access/]\nアクセス|"), std::string::npos);
}

TEST(WebScraper, RobotsOutcomesForTheFirstPage) {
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
        LogCapture log("scraper");
        ScraperConfig config;
        config.max_pages_per_site = 1;
        config.respect_robots_txt = c.respect;
        WebScraper scraper(config);

        const ScrapeResult result = scraper.scrape(start);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(fetched(fakes, kYamato, c.requests), c.requests);
        EXPECT_EQ(result.pages_visited, c.requests.back() == "/" ? 1 : 0);
        // Robots files cost no pause.
        EXPECT_EQ(static_cast<long long>(sleeps.waits().size()), result.pages_visited);
        EXPECT_EQ(logged(log, spdlog::level::info, "robots.txt により取得をスキップ: " + start),
                  result.status == "blocked_by_robots");
        if (result.status == "blocked_by_robots") {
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

    EXPECT_EQ(result.status, "ok");
    EXPECT_EQ(result.pages_visited, 1);
    EXPECT_EQ(sleeps.waits(), std::vector<double>{2});  // no retry for robots files
}

TEST(WebScraper, RobotsFileIsReadOncePerOriginAndSkipsForbiddenFurtherPages) {
    auto& fakes = fresh_fakes();
    fakes.script(robots_answer(200, "User-agent: Tarvix\nDisallow: /company/\n"));
    const std::string site = fakes.site_url(kYamato);
    SleepRecorder sleeps;
    LogCapture log("scraper");
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult first = scraper.scrape(site + "/");
    const ScrapeResult again = scraper.scrape(site + "/");

    // The company page counts as visited, so the third URL is the contact page.
    EXPECT_EQ(first.pages_visited, 2);
    EXPECT_EQ(again.pages_visited, 2);
    const Strings pages = {"/robots.txt", "/", "/contact/", "/", "/contact/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_TRUE(
        logged(log, spdlog::level::info, "robots.txt により取得をスキップ: " + site + "/company/"));
    // What only the company page says is missing.
    EXPECT_EQ(first.emails, Strings{"info@yamato-seiki.co.jp"});
    EXPECT_EQ(first.fax_numbers, Strings{"078-123-4568"});
}

TEST(WebScraper, FirstPageOutcomes) {
    const std::string big_html =
        "<html><body>" + std::string(2'000'000 - 26, 'x') + "</body></html>";
    const nlohmann::json html_headers = {{"Content-Type", "text/html; charset=utf-8"}};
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
            auto script = *c.script;
            script["host"] = "yamato-seiki.localhost";
            fakes.script(script);
        }
        const std::string url = fakes.site_url(kYamato) + c.path;
        SleepRecorder sleeps;
        LogCapture log("scraper");
        WebScraper scraper(ScraperConfig{});

        const ScrapeResult result = scraper.scrape(url);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, result.status == "ok" ? "" : "トップページの取得に失敗");
        EXPECT_EQ(result.pages_visited, c.pages);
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
        line.replace(line.find("{U}"), 3, url);
        EXPECT_TRUE(logged(log, c.level, line)) << line;
    }
}

TEST(WebScraper, NoResponseFailsTheFirstPage) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    SleepRecorder sleeps;
    WebScraper scraper(ScraperConfig{});

    const ScrapeResult result = scraper.scrape(url);

    EXPECT_EQ(result.status, "fetch_failed");
    EXPECT_EQ(result.error, "トップページの取得に失敗");
    EXPECT_EQ(result.url, url);
    // One retry after its back-off, then the pause after the page.
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{2, 2}));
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
    config.max_pages_per_site = 2;
    WebScraper scraper(config);

    const ScrapeResult result = scraper.scrape(site + "/old/");

    EXPECT_EQ(result.url, site + "/");
    const Strings pages = {"/robots.txt", "/old/", "/", "/company/"};
    EXPECT_EQ(fetched(fakes, kYamato, pages), pages);
    EXPECT_EQ(result.pages_visited, 2);
}

TEST(WebScraper, ShiftJisAndEucJpSites) {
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
        EXPECT_EQ(result.text_excerpt.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
    }
}

}  // namespace
}  // namespace leadgen
