/*
 * Drives the Serper, Brave and Google search providers over HTTP against a fake service and checks
 * both ends: the request each one sends and the results, errors and booked usage that come back.
 * The fixture points the service addresses at the fake, so a test first loads answers with
 * set_config or script, then builds a provider through make_provider and searches. The fake's
 * request log and the shared tracker are read afterwards. The CreateProvider tests at the end use
 * no fixture, because they only look at how a provider is chosen and whether its keys suffice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../testing/search_services.hpp"
#include "../testing/sleep_recorder.hpp"
#include "leadgen/search/brave_provider.hpp"
#include "leadgen/search/create_provider.hpp"
#include "leadgen/search/google_cse_provider.hpp"
#include "leadgen/search/serper_provider.hpp"
#include "testing/raw_http_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::ScopedEnv;
using testing::SleepRecorder;

// Non-ASCII text with a space, so the tests that use it also cover JSON encoding for Serper and
// URL encoding for the two GET services.
constexpr const char* kProviderQuery = "テスト商事 兵庫県神戸市";

// Every key is filled in with a different value, so a test can tell from the request that the
// right key went to the right service.
Secrets provider_secrets() {
    Secrets secrets;
    secrets.serper_api_key = "test-serper-key";
    secrets.brave_api_key = "test-brave-key";
    secrets.google_api_key = "test-google-key";
    secrets.google_cse_id = "test-cse-id";
    return secrets;
}

// Goes through create_provider rather than a concrete class, so the name lookup and wiring are
// covered as well. Tests pass odd values for results_per_query to see what number reaches the
// service.
std::unique_ptr<SearchProvider> make_provider(const std::string& name, UsageTracker* tracker,
                                              long long results_per_query = 5) {
    SearchConfig config;
    config.provider = name;
    config.results_per_query = results_per_query;
    return create_provider(config, provider_secrets(), create_session(kApiUserAgent), tracker);
}

std::string header(const nlohmann::json& request, const std::string& name) {
    for (const auto& [key, value] : request["headers"].items()) {
        if (iequals(key, name)) return value.get<std::string>();
    }
    return "<none>";
}

std::vector<std::string> urls_of(const std::vector<RawResult>& results) {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.url);
    return out;
}

class SearchProviders : public ::testing::Test {
  protected:
    // The body runs once all members exist, so env_ is ready to receive the address taken from
    // fakes_.
    SearchProviders() : fakes_(fresh_fakes()) {
        testing::point_search_services_at(env_, fakes_.base_url());
    }
    fakes::FakesProcess& fakes_;
    ScopedEnv env_;
    SleepRecorder sleeps_;
    UsageTracker tracker_;
};

TEST_F(SearchProviders, SerperPostsTheQueryAndBooksTheCreditsItWasCharged) {
    // The second item has no snippet and a number as its link. It must still come back as a
    // result, with those fields empty, instead of being dropped or throwing.
    fakes_.set_config({{"serper",
                        {{"credits", 3},
                         {"search",
                          {{kProviderQuery,
                            {{{"link", "https://a.jp/"}, {"title", "A社"}, {"snippet", "説明"}},
                             {{"title", "リンクなし"}, {"link", 7}}}}}}}}});
    auto provider = make_provider("serper", &tracker_);

    const auto results = provider->search(kProviderQuery);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].url, "https://a.jp/");
    EXPECT_EQ(results[0].title, "A社");
    EXPECT_EQ(results[0].snippet, "説明");
    EXPECT_EQ(results[1].url, "");  // missing or non-text fields are empty
    EXPECT_EQ(results[1].snippet, "");
    const auto requests = fakes_.requests("/search");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(header(requests[0], "X-API-KEY"), "test-serper-key");
    EXPECT_EQ(header(requests[0], "Content-Type"), "application/json");
    // The body is parsed before comparing, so key order does not matter. "num" must be the JSON
    // number 5, unlike the GET services, whose query values arrive as text.
    EXPECT_EQ(nlohmann::json::parse(requests[0]["body"].get<std::string>()),
              (nlohmann::json{{"q", kProviderQuery}, {"gl", "jp"}, {"hl", "ja"}, {"num", 5}}));
    const auto booked = tracker_.records();
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].service, "serper");
    // Three units are booked for a single request because the answer said "credits": 3; the charge
    // comes from the service, not from counting calls.
    EXPECT_EQ(booked[0].units, 3);
    EXPECT_EQ(booked[0].detail, kProviderQuery);
}

TEST_F(SearchProviders, SerperBooksOneCreditWhenTheAnswerNamesNone) {
    // Scripted answers are used up in order: "x" gets the one without a credits field, "y" the one
    // that claims 0 credits. Both must be booked as 1.
    fakes_.script({{"path", "/search"}, {"json", {{"organic", {{{"link", "https://a.jp/"}}}}}}});
    fakes_.script({{"path", "/search"}, {"json", {{"credits", 0}}}});
    auto provider = make_provider("serper", &tracker_);

    EXPECT_EQ(urls_of(provider->search("x")), std::vector<std::string>{"https://a.jp/"});
    EXPECT_TRUE(provider->search("y").empty());  // no list: no results

    const auto booked = tracker_.records();
    ASSERT_EQ(booked.size(), 2u);
    EXPECT_EQ(booked[0].units, 1);
    EXPECT_EQ(booked[1].units, 1);
}

TEST_F(SearchProviders, BraveGetsWithTheTokenHeaderAndStripsMarkup) {
    // The description mixes a tag that has an attribute with a bare "<" in "1 < 2". Only the tags
    // may go; the comparison has to survive.
    fakes_.set_config({{"brave",
                        {{"web",
                          {{kProviderQuery,
                            {{{"url", "https://b.jp/"},
                              {"title", "<strong>テスト商事</strong> | 公式"},
                              {"description", "神戸の<b class=\"x\">会社</b> 1 < 2"}}}}}}}}});
    // Asks for 50 results, while the request checked below must carry a count of 10.
    auto provider = make_provider("brave", &tracker_, 50);

    const auto results = provider->search(kProviderQuery);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].url, "https://b.jp/");
    EXPECT_EQ(results[0].title, "テスト商事 | 公式");
    EXPECT_EQ(results[0].snippet, "神戸の会社 1 < 2");
    const auto requests = fakes_.requests("/res/v1/web/search");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(
        requests[0]["query"],
        (nlohmann::json{
            {"q", kProviderQuery}, {"country", "JP"}, {"search_lang", "jp"}, {"count", "10"}}));
    EXPECT_EQ(header(requests[0], "X-Subscription-Token"), "test-brave-key");
    EXPECT_EQ(header(requests[0], "Accept"), "application/json");
    ASSERT_EQ(tracker_.size(), 1u);
    EXPECT_EQ(tracker_.records()[0].service, "brave");
    EXPECT_EQ(tracker_.records()[0].units, 1);
}

TEST_F(SearchProviders, GoogleCseSendsKeyAndEngineAsQueryParameters) {
    fakes_.set_config({{"google_cse",
                        {{"items",
                          {{kProviderQuery,
                            {{{"link", "https://g.jp/"}, {"title", "G"}, {"snippet", "S"}}}}}}}}});
    // Asks for 0 results, while the request must still carry "num" as 1.
    auto provider = make_provider("google_cse", &tracker_, 0);

    const auto results = provider->search(kProviderQuery);

    EXPECT_EQ(urls_of(results), std::vector<std::string>{"https://g.jp/"});
    const auto requests = fakes_.requests("/customsearch/v1");
    ASSERT_EQ(requests.size(), 1u);
    // The whole query is compared, so an extra or missing parameter fails the test too. The key
    // travels here as a parameter, not as a header.
    EXPECT_EQ(requests[0]["query"], (nlohmann::json{{"key", "test-google-key"},
                                                    {"cx", "test-cse-id"},
                                                    {"q", kProviderQuery},
                                                    {"num", "1"},
                                                    {"lr", "lang_ja"},
                                                    {"gl", "jp"}}));
    ASSERT_EQ(tracker_.size(), 1u);
    EXPECT_EQ(tracker_.records()[0].service, "google_cse");
}

// What each failing answer means, for every provider. Nothing is booked for a failure.
TEST_F(SearchProviders, FailingAnswersBecomeSearchOrQuotaErrors) {
    // Longer than the 200 characters of the answer that an error message quotes, so the HTTP 500
    // case shows the cut.
    const std::string long_body(250, 'x');
    const struct {
        const char* provider;
        const char* path;
        int status;
        std::string body;
        // True when QuotaExhaustedError is expected, false for SearchError. Rejected keys (401 and
        // 403) count as quota errors, and the same status can differ by provider: 402 is a quota
        // error for Serper and Brave but a plain one for Google. A 400 that mentions credits, in
        // any letter case, is special to Serper; Brave's "credit" row shows that.
        bool quota;
        std::string message;
    } cases[] = {
        {"serper", "/search", 400, R"({"message":"Not enough CREDITS"})", true,
         "Serper のクレジットが不足しています"},
        {"serper", "/search", 400, "bad query", false, "HTTP 400: bad query"},
        {"serper", "/search", 402, "pay", true, "HTTP 402: pay"},
        {"serper", "/search", 429, "slow down", true, "HTTP 429: slow down"},
        {"serper", "/search", 401, "no", true, "認証エラー HTTP 401（APIキーを確認）: no"},
        {"serper", "/search", 403, "no", true, "認証エラー HTTP 403（APIキーを確認）: no"},
        {"serper", "/search", 500, long_body, false, "HTTP 500: " + long_body.substr(0, 200)},
        {"serper", "/search", 200, "<html>", false, "JSON解析に失敗"},
        {"brave", "/res/v1/web/search", 400, "credit", false, "HTTP 400: credit"},
        {"brave", "/res/v1/web/search", 402, "", true, "HTTP 402: "},
        {"brave", "/res/v1/web/search", 401, "no", true,
         "認証エラー HTTP 401（APIキーを確認）: no"},
        {"brave", "/res/v1/web/search", 422, "bad", false, "HTTP 422: bad"},
        {"google_cse", "/customsearch/v1", 402, "pay", false, "HTTP 402: pay"},
        {"google_cse", "/customsearch/v1", 429, "quota", true, "HTTP 429: quota"},
        {"google_cse", "/customsearch/v1", 403, "no", true,
         "認証エラー HTTP 403（APIキーを確認）: no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " " + std::to_string(c.status) + " " + c.body);
        // Each case scripts its answer three times, enough for a first try and two retries. What a
        // case leaves unused must be cleared, or it would answer the next one.
        fakes_.reset();
        fakes_.script({{"path", c.path}, {"status", c.status}, {"body", c.body}, {"repeat", 3}});
        // A fresh tracker per case, so the check for zero records below speaks for this answer
        // alone.
        UsageTracker tracker;
        auto provider = make_provider(c.provider, &tracker);
        try {
            provider->search("x");
            // Reached only when search returns normally; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const QuotaExhaustedError& error) {
            EXPECT_TRUE(c.quota);
            EXPECT_EQ(error.what(), c.message);
        } catch (const SearchError& error) {
            EXPECT_FALSE(c.quota);
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(tracker.size(), 0u);
    }
}

// A search service that answers with a redirect does not get the key sent on to the other host:
// API calls follow no redirect, and the answer counts as a failed search.
TEST_F(SearchProviders, ARedirectTakesTheKeyNowhere) {
    // Answers with a valid, empty JSON object, so a followed redirect would look like a normal
    // search. Only the connection count gives it away.
    kovanta::testing::RawHttpServer elsewhere([](int fd, const std::string&) {
        kovanta::testing::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    });
    const struct {
        const char* provider;
        const char* path;
    } cases[] = {
        {"serper", "/search"},
        {"brave", "/res/v1/web/search"},
        {"google_cse", "/customsearch/v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider);
        fakes_.reset();
        // 307 asks the client to repeat the same method and body, while clients often turn a POST
        // into a GET after 302. Both kinds must be left alone.
        for (int status : {307, 302}) {
            fakes_.script({{"path", c.path},
                           {"status", status},
                           {"headers", {{"Location", elsewhere.url() + c.path}}}});
        }
        auto provider = make_provider(c.provider, &tracker_);

        // One search for each scripted status. An empty result and a SearchError are both
        // accepted, since this test is about where requests go and not about how the failure is
        // worded.
        for (int i = 0; i < 2; ++i) {
            try {
                EXPECT_TRUE(provider->search("x").empty());
            } catch (const SearchError&) {
            }
        }

        // Exactly two requests for two searches: each redirect was received once and not retried.
        EXPECT_EQ(fakes_.requests(c.path).size(), 2u);
        EXPECT_EQ(elsewhere.connections(), 0);
    }
}

TEST_F(SearchProviders, SerperOutOfCreditsIsReportedByTheServiceItself) {
    // No answer is scripted here. A zero balance makes the fake refuse by its own rules, which
    // checks that the provider recognises that refusal too.
    fakes_.set_config({{"serper", {{"balance", 0}}}});
    auto provider = make_provider("serper", &tracker_);
    EXPECT_THROW(provider->search("x"), QuotaExhaustedError);
}

TEST_F(SearchProviders, NoResponseIsACommunicationError) {
    // Overrides the fixture's address for this test with a loopback port where no server is
    // expected, so the attempts end without any response.
    ScopedEnv env("KOVANTA_SERPER_URL", "http://127.0.0.1:1");
    auto provider = make_provider("serper", &tracker_);
    try {
        provider->search("x");
        ADD_FAILURE() << "no error";
    } catch (const SearchError& error) {
        EXPECT_STREQ(error.what(), "通信エラー");
    }
    EXPECT_EQ(sleeps_.waits(), (std::vector<double>{2, 4}));  // 2 retries, back-off 2 s
}

TEST_F(SearchProviders, SerperBalance) {
    // Each script replaces the answer to the balance call. An absent balance reads as 0, but a
    // balance of the wrong type gives no text at all. The last row holds a usable balance of 5
    // under status 403, so it passes only if the status is checked before the body.
    const struct {
        const char* name;
        nlohmann::json script;  // null: the double's own account answer
        std::optional<std::string> expected;
    } cases[] = {
        {"double's account", nullptr, "残り 2,500 クレジット"},
        {"millions", {{"json", {{"balance", 1234567}}}}, "残り 1,234,567 クレジット"},
        {"fraction", {{"json", {{"balance", 999.9}}}}, "残り 999 クレジット"},
        {"no balance field", {{"json", {{"rateLimit", 5}}}}, "残り 0 クレジット"},
        {"balance not a number", {{"json", {{"balance", "many"}}}}, std::nullopt},
        {"not JSON", {{"body", "oops"}}, std::nullopt},
        {"error status", {{"status", 403}, {"json", {{"balance", 5}}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the request log, which is why the checks after the loop see one request from
        // the last case instead of seven.
        fakes_.reset();
        if (!c.script.is_null()) {
            // Works on a copy, because the table is const and the path is added here for every
            // row.
            auto answer = c.script;
            answer["path"] = "/account";
            fakes_.script(answer);
        }
        // A null tracker is enough, as reading the balance books no usage.
        auto provider = make_provider("serper", nullptr);
        EXPECT_EQ(provider->get_balance(), c.expected);
    }
    const auto requests = fakes_.requests("/account");
    // One request also means that the 403 was not retried, although get_balance allows one retry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(header(requests[0], "X-API-KEY"), "test-serper-key");
}

TEST(CreateProvider, PicksByNameInAnyCaseAndRefusesOthers) {
    const struct {
        const char* setting;
        const char* name;
    } cases[] = {{"Serper", "serper"}, {"BRAVE", "brave"}, {"google_cse", "google_cse"}};
    for (const auto& c : cases) {
        SearchConfig config;
        config.provider = c.setting;
        UsageTracker tracker;
        const auto provider =
            create_provider(config, provider_secrets(), create_session(kApiUserAgent), &tracker);
        // The name is the lower-case form, whatever the spelling in the setting.
        EXPECT_EQ(provider->name(), c.name) << c.setting;
        EXPECT_TRUE(provider->configured()) << c.setting;
        // Compares addresses: the provider must book into the caller's tracker, not into one of
        // its own.
        EXPECT_EQ(provider->tracker(), &tracker) << c.setting;
    }

    SearchConfig bing;
    bing.provider = "Bing";
    try {
        create_provider(bing, provider_secrets(), create_session(kApiUserAgent));
        ADD_FAILURE() << "no error";
    } catch (const ConfigError& error) {
        // The message repeats the setting as it was typed, "Bing", and lists the accepted names.
        EXPECT_STREQ(error.what(),
                     "未対応の search.provider です: Bing（選択肢: serper, brave, google_cse）");
    }
}

TEST(CreateProvider, ConfiguredNeedsEveryKeyOfTheProvider) {
    // Starts from a complete set of keys and applies one change, so a false result can only come
    // from the key that was cleared.
    const auto configured = [](const char* name, const std::function<void(Secrets&)>& change) {
        Secrets secrets = provider_secrets();
        change(secrets);
        SearchConfig config;
        config.provider = name;
        return create_provider(config, secrets, create_session(kApiUserAgent))->configured();
    };
    EXPECT_FALSE(configured("serper", [](Secrets& s) { s.serper_api_key.clear(); }));
    // Another provider's missing key must not matter, whereas Google needs both of its values, as
    // the last two checks show.
    EXPECT_TRUE(configured("serper", [](Secrets& s) { s.brave_api_key.clear(); }));
    EXPECT_FALSE(configured("brave", [](Secrets& s) { s.brave_api_key.clear(); }));
    EXPECT_FALSE(configured("google_cse", [](Secrets& s) { s.google_cse_id.clear(); }));
    EXPECT_FALSE(configured("google_cse", [](Secrets& s) { s.google_api_key.clear(); }));
}

}  // namespace
}  // namespace leadgen
