/*
 * Runs OfficialUrlFinder against fake search services and checks the chosen URL, the log lines,
 * the pauses and the requests. The fixture points the service addresses at the fakes, serve()
 * files a result list under the expected query, and make_finder() goes through create_provider, so
 * the real provider code runs in between. Replies have to be set up before find_official_url() is
 * called, because the search happens inside that call.
 */
#include "leadgen/search/official_url_finder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../testing/search_services.hpp"
#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/search/create_provider.hpp"
#include "testing/log_capture.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using kovanta::testing::ScopedEnv;
using testing::SleepRecorder;

constexpr const char* kName = "株式会社テスト商事";
constexpr const char* kArea = "兵庫県神戸市";
// Must stay equal to kName, one space and kArea, which is what the finder sends for the two.
constexpr const char* kQuery = "株式会社テスト商事 兵庫県神戸市";

// Every value is filled in, the engine id included, so that a test can switch providers by name
// alone and still get a configured one.
Secrets test_secrets() {
    Secrets secrets;
    secrets.serper_api_key = "test-serper-key";
    secrets.brave_api_key = "test-brave-key";
    secrets.google_api_key = "test-google-key";
    secrets.google_cse_id = "test-cse-id";
    return secrets;
}

OfficialUrlFinder make_finder(SearchConfig config, const Secrets& secrets = test_secrets()) {
    // create_provider reads config, so it has to run before config is moved into the finder on the
    // next line.
    auto provider = create_provider(config, secrets, create_session(kApiUserAgent));
    return OfficialUrlFinder(std::move(provider), std::move(config));
}

nlohmann::json item(const std::string& link, const std::string& title,
                    const std::string& snippet = "") {
    return {{"link", link}, {"title", title}, {"snippet", snippet}};
}

// Shared set-up for the finder tests. The environment override, sleep recorder and log capture
// belong to the single test and end with it, while the fakes are held by reference.
class OfficialUrlFinderTest : public ::testing::Test {
  protected:
    OfficialUrlFinderTest() : fakes_(fresh_fakes()) {
        // The body runs after all members are built, so env_ is ready here although it is declared
        // after fakes_.
        testing::point_search_services_at(env_, fakes_.base_url());
    }
    // Braces around a single item make that item, not a list of it: hence the wrapping.
    void serve(const nlohmann::json& organic) {
        const auto list = organic.is_array() ? organic : nlohmann::json::array({organic});
        // Filed under kQuery alone; a test that sends another query has to set its own
        // configuration.
        fakes_.set_config({{"serper", {{"search", {{kQuery, list}}}}}});
    }
    std::size_t searches() const { return fakes_.requests("/search").size(); }

    fakes::FakesProcess& fakes_;
    ScopedEnv env_;
    SleepRecorder sleeps_;
    LogCapture log_{get_logger("search")};
};

TEST_F(OfficialUrlFinderTest, TakesTheBestResultAtOrAboveMinScore) {
    // Each list is scored: the title alone gives 3, a ".jp" top page adds 2.
    const struct {
        const char* name;
        nlohmann::json organic;
        long long min_score;
        std::optional<std::string> expected_url;
        std::string expected_log;
    } cases[] = {
        {"score equal to min_score is taken",
         {item("https://x.com/about", "テスト商事")},
         3,
         "https://x.com/about",
         "公式URL推定: 株式会社テスト商事 → https://x.com/about (score=3)"},
        {"score below min_score is not",
         {item("https://x.com/about", "テスト商事")},
         4,
         std::nullopt,
         "公式URL候補なし: 株式会社テスト商事（最高スコア=3）"},
        {"the higher score wins whatever its rank",
         {item("https://dir.com/a", "テスト商事"), item("https://test.co.jp/", "テスト商事")},
         2,
         "https://test.co.jp/",
         "公式URL推定: 株式会社テスト商事 → https://test.co.jp/ (score=5)"},
        {"among equal scores the first ranked wins",
         {item("https://first.com/a", "テスト商事"), item("https://second.com/b", "テスト商事")},
         2,
         "https://first.com/a",
         "公式URL推定: 株式会社テスト商事 → https://first.com/a (score=3)"},
        {"results on excluded domains and without URL are skipped",
         {item("https://www.excluded.jp/", "テスト商事"), item("", "テスト商事"),
          item("https://notexcluded.jp/x", "別会社")},
         0,
         "https://notexcluded.jp/x",
         "公式URL推定: 株式会社テスト商事 → https://notexcluded.jp/x (score=1)"},
        {"only excluded results: no score at all",
         {item("https://excluded.jp/", "テスト商事"), item("https://a.excluded.jp/", "テスト商事")},
         0,
         std::nullopt,
         "公式URL候補なし: 株式会社テスト商事（最高スコア=-）"},
        {"no results", nlohmann::json::array(), 0, std::nullopt,
         "公式URL候補なし: 株式会社テスト商事（最高スコア=-）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes_.reset();
        serve(c.organic);
        SearchConfig config;
        config.min_score = c.min_score;
        // Covers the domain and its subdomains, but not "notexcluded.jp", which merely ends in the
        // same letters.
        config.excluded_domains = {"excluded.jp"};
        auto finder = make_finder(config);
        // A capture for this case alone: the fixture's log_ lives through the whole loop and would
        // mix the lines of all cases.
        LogCapture log(get_logger("search"));

        const auto hit = finder.find_official_url(kName, kArea);

        EXPECT_EQ(hit ? std::optional(hit->url) : std::nullopt, c.expected_url);
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.expected_log});
        // Finding nothing good enough is a normal outcome and must not switch the finder off.
        EXPECT_TRUE(finder.available());
    }
}

TEST_F(OfficialUrlFinderTest, HitCarriesTitleSnippetAndScoreAndPausesAfterTheSearch) {
    serve({item("https://test.co.jp/", "テスト商事 公式", "兵庫県神戸市の会社")});
    SearchConfig config;
    // Different from the 1.0 that other tests see by default, so the recorded wait proves that the
    // configured value is used.
    config.request_interval_seconds = 1.5;
    auto finder = make_finder(config);

    const auto hit = finder.find_official_url(kName, kArea);

    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->title, "テスト商事 公式");
    EXPECT_EQ(hit->snippet, "兵庫県神戸市の会社");
    // 3 for the name in the title, 1 for the area in the snippet, 1 for ".jp" and 1 for the top
    // page; the snippet does not name the company.
    EXPECT_EQ(hit->score, 6);
    EXPECT_EQ(sleeps_.waits(), std::vector<double>{1.5});
}

TEST_F(OfficialUrlFinderTest, QueryIsTheNameAloneWithoutAreaHint) {
    // Filed under the bare name, without the blank that joins name and area.
    fakes_.set_config({{"serper", {{"search", {{kName, {item("https://t.jp/", "テスト商事")}}}}}}});
    auto finder = make_finder({});

    EXPECT_TRUE(finder.find_official_url(kName, ""));
    // Serper gets its query in a JSON body, so the body is parsed; the other two providers send it
    // as a URL parameter.
    EXPECT_EQ(nlohmann::json::parse(fakes_.requests("/search")[0]["body"].get<std::string>())["q"],
              kName);
}

// Credits used up or a rejected key: the finder is off for good; later calls neither search nor
// pause.
TEST_F(OfficialUrlFinderTest, QuotaOrRejectedKeySwitchesTheFinderOff) {
    // Each script makes the provider raise QuotaExhaustedError. The 401 cases take the shared
    // branch in check_response, and the 429 is repeated twice to outlast Google's single retry.
    const struct {
        const char* provider;
        nlohmann::json script;
        std::string reason;
    } cases[] = {
        {"serper",
         {{"path", "/search"}, {"status", 400}, {"body", R"({"message":"Not enough credits"})"}},
         "Serper のクレジットが不足しています"},
        {"serper",
         {{"path", "/search"}, {"status", 401}, {"body", "Unauthorized"}},
         "認証エラー HTTP 401（APIキーを確認）: Unauthorized"},
        {"brave",
         {{"path", "/res/v1/web/search"}, {"status", 401}, {"body", "Unauthorized"}},
         "認証エラー HTTP 401（APIキーを確認）: Unauthorized"},
        {"google_cse",
         {{"path", "/customsearch/v1"}, {"status", 401}, {"body", "Unauthorized"}},
         "認証エラー HTTP 401（APIキーを確認）: Unauthorized"},
        {"google_cse",
         {{"path", "/customsearch/v1"}, {"status", 429}, {"body", "quota"}, {"repeat", 2}},
         "HTTP 429: quota"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + " from " + c.provider);
        fakes_.reset();
        fakes_.script(c.script);
        SearchConfig config;
        config.provider = c.provider;
        auto finder = make_finder(config);
        // Hides nothing from the fixture's recorder by name, but starts empty for each case, so
        // the waits below belong to this finder.
        SleepRecorder sleeps;
        LogCapture log(get_logger("search"));

        EXPECT_FALSE(finder.find_official_url(kName, kArea));
        // A copy on purpose, compared below with the list as it is after the second search.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const auto waits_after_first = sleeps.waits();
        // Kept as a count to compare with, not a fixed 1, since a retried reply causes more than
        // one request.
        const auto requests_after_first = fakes_.requests().size();
        // Another company, to show that the switch-off belongs to the finder and not to one name.
        EXPECT_FALSE(finder.find_official_url("別の会社", kArea));

        EXPECT_FALSE(finder.available());
        EXPECT_EQ(finder.off_reason(), c.reason);
        // The last wait is checked because retries may have put back-off waits before it.
        EXPECT_EQ(waits_after_first.back(), 1.0);  // the pause after the failed search
        EXPECT_EQ(sleeps.waits(), waits_after_first);
        EXPECT_EQ(fakes_.requests().size(), requests_after_first);
        // One line in all: the second call returns before it can log.
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{
                      "検索API(" + std::string(c.provider) +
                      ")が利用できなくなりました。以降の検索をスキップします: " + c.reason});
    }
}

// A failed search loses only that company.
TEST_F(OfficialUrlFinderTest, ServerErrorOrNoConnectionKeepsTheFinderOn) {
    // Three replies use up the first try and both retries, so the first search fails and the next
    // one reaches the served list.
    fakes_.script({{"path", "/search"}, {"status", 500}, {"body", "boom"}, {"repeat", 3}});
    serve({item("https://t.jp/", "テスト商事")});
    auto finder = make_finder({});

    EXPECT_FALSE(finder.find_official_url(kName, kArea));
    EXPECT_TRUE(finder.available());
    EXPECT_EQ(sleeps_.waits(), (std::vector<double>{2, 4, 1}));  // two back-offs, one pause
    EXPECT_TRUE(finder.find_official_url(kName, kArea));
    // Three failed attempts and one that succeeded.
    EXPECT_EQ(searches(), 4u);

    {
        // The override lasts until the closing brace; after it the same finder reaches the fakes
        // again.
        ScopedEnv down("KOVANTA_SERPER_URL", "http://127.0.0.1:1");
        EXPECT_FALSE(finder.find_official_url(kName, kArea));
    }
    EXPECT_TRUE(finder.available());
    EXPECT_TRUE(finder.find_official_url(kName, kArea));

    const auto lines = log_.messages();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "検索失敗(serper): 株式会社テスト商事 - HTTP 500: boom");
    EXPECT_EQ(lines[2], "検索失敗(serper): 株式会社テスト商事 - 通信エラー");
}

// Covers two separate reasons for available() to be false: the search is disabled in the
// configuration, or the provider has no key.
TEST_F(OfficialUrlFinderTest, UnavailableFinderMakesNoRequestAndNoPause) {
    SearchConfig disabled;
    disabled.enabled = false;
    Secrets no_key = test_secrets();
    no_key.serper_api_key.clear();
    OfficialUrlFinder finders[] = {make_finder(disabled), make_finder({}, no_key)};
    for (auto& finder : finders) {
        EXPECT_FALSE(finder.available());
        EXPECT_FALSE(finder.find_official_url(kName, kArea));
    }
    // An unavailable finder returns before the search, the pause and the logging, so all three
    // records must be empty.
    EXPECT_EQ(searches(), 0u);
    EXPECT_TRUE(sleeps_.waits().empty());
    EXPECT_TRUE(log_.messages().empty());
}

}  // namespace
}  // namespace leadgen
