// What one client object puts on the wire and keeps between calls, checked against a real server.
#include "leadgen/net/http_session.hpp"

#include <gtest/gtest.h>

#include "../testing/fakes_server.hpp"
#include "leadgen/net/request_with_retry.hpp"

namespace leadgen {
namespace {

using testing::fresh_fakes;

const RetrySettings kOnce{.max_retries = 0, .timeout = 5};

nlohmann::json echo(HttpSession& session, const std::string& method,
                    const RequestOptions& options) {
    const auto response = request_with_retry(
        session, method, fresh_fakes().base_url() + "/test/echo", kOnce, options);
    EXPECT_TRUE(response && response->status == 200);
    return response ? response->json() : nlohmann::json();
}

TEST(HttpSession, DefaultHeadersAndTheirReplacement) {
    auto session = create_session(kApiUserAgent, {{"X-API-KEY", "k1"}, {"accept-language", "en"}});

    const auto sent = echo(session, "GET", {.headers = {{"x-api-key", "k2"}, {"X-Extra", "1"}}});

    const auto& headers = sent["headers"];
    EXPECT_EQ(headers["User-Agent"], "Kovanta/1.0 (+libcurl)");
    EXPECT_EQ(headers["Accept-Language"], "en");  // an extra header replaces a default
    EXPECT_EQ(headers["X-API-KEY"], "k2");        // a request header replaces the client's
    EXPECT_EQ(headers["X-Extra"], "1");
    EXPECT_EQ(create_session(kConnectionTestUserAgent).default_headers(),
              (Headers{{"User-Agent", "Kovanta-server/1.0"}, {"Accept-Language", "ja,en;q=0.8"}}));
}

TEST(HttpSession, QueryParametersAndBodies) {
    auto session = create_session(kApiUserAgent);
    struct Case {
        const char* name;
        std::string method;
        RequestOptions options;
        nlohmann::json expected_query;
        std::string expected_body;
        std::string expected_type;
    } cases[] = {
        {"query is encoded and appended",
         "GET",
         {.params = {{"q", "東京 IT&会社"}, {"num", "10"}}},
         {{"q", "東京 IT&会社"}, {"num", "10"}},
         "",
         ""},
        {"JSON body",
         "POST",
         {.json = nlohmann::json{{"q", "飲食店"}, {"gl", "jp"}}},
         {},
         R"({"gl":"jp","q":"飲食店"})",
         "application/json"},
        {"form body",
         "POST",
         {.form = FormFields{{"code", "a b&c"}, {"grant_type", "x"}}},
         {},
         "code=a%20b%26c&grant_type=x",
         "application/x-www-form-urlencoded"},
        {"raw body keeps the caller's type",
         "PUT",
         {.data = "<x/>", .headers = {{"Content-Type", "application/xml"}}},
         {},
         "<x/>",
         "application/xml"},
        {"POST without a body", "POST", {}, {}, "", ""},
        {"large body goes out without waiting for 100 Continue", "POST",
         {.data = std::string(5000, 'x'), .headers = {{"Content-Type", "text/plain"}}}, {},
         std::string(5000, 'x'), "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = echo(session, c.method, c.options);
        EXPECT_EQ(sent["method"], c.method);
        EXPECT_EQ(sent["query"],
                  c.expected_query.is_null() ? nlohmann::json::object() : c.expected_query);
        EXPECT_EQ(sent["body"], c.expected_body);
        EXPECT_FALSE(sent["headers"].contains("Expect"));
        if (!c.expected_type.empty()) {
            EXPECT_EQ(sent["headers"]["Content-Type"], c.expected_type);
        }
    }
}

TEST(HttpSession, RedirectsKeepCookiesWithinOneClientOnly) {
    auto& fakes = fresh_fakes();
    auto session = create_session(kApiUserAgent);
    const std::string require = fakes.base_url() + "/test/cookie/require?name=sid&value=abc";

    const auto login = request_with_retry(
        session, "GET", fakes.base_url() + "/test/cookie/set?name=sid&value=abc", kOnce);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_EQ(login->text(), "cookie ok");
    EXPECT_EQ(login->url, require);

    const auto again = request_with_retry(session, "GET", require, kOnce);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << "the cookie must survive to the next call";

    auto other = create_session(kApiUserAgent);
    const auto stranger = request_with_retry(other, "GET", require, kOnce);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 403) << "cookies must not leak between client objects";
}

TEST(HttpSession, RedirectNotFollowedWhenAsked) {
    auto& fakes = fresh_fakes();
    auto session = create_session(kApiUserAgent);

    const auto response = request_with_retry(session, "GET", fakes.base_url() + "/test/redirect/2",
                                             kOnce, {.allow_redirects = false});

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 302);
    EXPECT_EQ(response->header("location"), "/test/redirect/1");
    EXPECT_TRUE(response->ok());
}

TEST(HttpSession, KeepsTheConnectionAlive) {
    auto& fakes = fresh_fakes();
    auto session = create_session(kApiUserAgent);
    auto port = [&] {
        return request_with_retry(session, "GET", fakes.base_url() + "/test/connection", kOnce)
            ->json()["remote_port"];
    };
    EXPECT_EQ(port(), port());
}

TEST(HttpSession, TextUsesTheResponseCharsetOrTheCallersChoice) {
    auto& fakes = fresh_fakes();
    auto session = create_session(kDefaultScraperUserAgent);
    auto get = [&](const std::string& path) {
        auto response =
            request_with_retry(session, "GET", fakes.site_url("charsets") + path, kOnce);
        EXPECT_TRUE(response && response->status == 200) << path;
        return response.value_or(HttpResponse{});
    };

    const auto sjis = get("/sjis.html");
    EXPECT_EQ(sjis.charset(), "Shift_JIS");
    EXPECT_NE(sjis.text().find("株式会社テスト ①～"), std::string::npos) << sjis.text();

    const auto euc = get("/eucjp.html");
    EXPECT_EQ(euc.charset(), std::nullopt);
    EXPECT_NE(euc.text("EUC-JP").find("株式会社テスト"), std::string::npos);
    EXPECT_EQ(euc.text().find("株式会社"), std::string::npos) << "no charset: read as UTF-8";

    const auto moved = get("/moved.html");
    EXPECT_EQ(moved.url, fakes.site_url("charsets") + "/utf8.html");
    EXPECT_NE(moved.text().find("株式会社テスト"), std::string::npos);

    EXPECT_NE(get("/robots.txt").text().find("Disallow: /private/"), std::string::npos);
}

TEST(HttpSession, JsonOfTheBody) {
    auto& fakes = fresh_fakes();
    fakes.script(
        {{{"path", "/j"}, {"json", {{"credits", 1}}}}, {{"path", "/j"}, {"body", "<html>"}}});
    auto session = create_session(kApiUserAgent);

    EXPECT_EQ(request_with_retry(session, "GET", fakes.base_url() + "/j", kOnce)->json()["credits"],
              1);
    const auto not_json = request_with_retry(session, "GET", fakes.base_url() + "/j", kOnce);
    EXPECT_THROW(not_json->json(), nlohmann::json::parse_error);
}

}  // namespace
}  // namespace leadgen
