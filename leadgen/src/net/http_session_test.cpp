// What one client object puts on the wire and keeps between calls, checked against a real server.
#include "leadgen/net/http_session.hpp"

#include <gtest/gtest.h>

#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "session_impl.hpp"
#include "testing/log_capture.hpp"
#include "testing/raw_http_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using kovanta::testing::ScopedEnv;
using testing::SleepRecorder;

// With no retries each call makes a single attempt, which keeps the request counts below exact.
const RetrySettings kOnce{.max_retries = 0, .timeout = 5};

// The echo page answers with the request as the server saw it, so tests compare what arrived and
// not what was meant to be sent. After a failed call the result is null JSON, which avoids reading
// an empty optional.
nlohmann::json echo(HttpSession& session, const std::string& method,
                    const RequestOptions& options) {
    const auto response = request_with_retry(
        session, method, fresh_fakes().base_url() + "/test/echo", kOnce, options);
    EXPECT_TRUE(response && response->status == 200);
    return response ? response->json() : nlohmann::json();
}

TEST(HttpSession, DefaultHeadersAndTheirReplacement) {
    // The lower-case name is deliberate: it has to replace the default Accept-Language and not
    // travel beside it as a second header.
    auto session = create_session(kApiUserAgent, {{"X-API-KEY", "k1"}, {"accept-language", "en"}});

    // Here too the case differs from the client's X-API-KEY, so both merges are shown to ignore
    // it.
    const auto sent = echo(session, "GET", {.headers = {{"x-api-key", "k2"}, {"X-Extra", "1"}}});

    const auto& headers = sent["headers"];
    EXPECT_EQ(headers["User-Agent"], "Kovanta/1.0 (+libcurl)");
    EXPECT_EQ(headers["Accept-Language"], "en");  // an extra header replaces a default
    EXPECT_EQ(headers["X-API-KEY"], "k2");        // a request header replaces the client's
    EXPECT_EQ(headers["X-Extra"], "1");
    // Read straight from the client, without a request, to pin the complete default list and its
    // order.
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
        // In the JSON row gl precedes q although q is written first, because nlohmann::json sorts
        // its keys. In the form row a space becomes %20, not a plus sign.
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
        {"large body goes out without waiting for 100 Continue",
         "POST",
         {.data = std::string(5000, 'x'), .headers = {{"Content-Type", "text/plain"}}},
         {},
         std::string(5000, 'x'),
         "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = echo(session, c.method, c.options);
        EXPECT_EQ(sent["method"], c.method);
        // Rows without a query leave the expected value null, while the echo page reports an empty
        // object, so null is mapped to {} before comparing.
        EXPECT_EQ(sent["query"],
                  c.expected_query.is_null() ? nlohmann::json::object() : c.expected_query);
        EXPECT_EQ(sent["body"], c.expected_body);
        // libcurl can add Expect: 100-continue to a large body by itself and then hold the body
        // back for a reply. The row with 5000 bytes is there to trigger that.
        EXPECT_FALSE(sent["headers"].contains("Expect"));
        // An empty expected type means the header is not checked, not that it must be absent.
        if (!c.expected_type.empty()) {
            EXPECT_EQ(sent["headers"]["Content-Type"], c.expected_type);
        }
    }
}

TEST(HttpSession, RedirectsKeepCookiesWithinOneClientOnly) {
    // The fake server listens on loopback, which a site client would otherwise refuse.
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    auto& fakes = fresh_fakes();
    auto session = create_site_session(kDefaultScraperUserAgent);
    const std::string require = fakes.base_url() + "/test/cookie/require?name=sid&value=abc";

    // The first page sets the cookie and redirects to the page that demands it, so a final 200
    // shows that the cookie was already sent on the second hop.
    const auto login = request_with_retry(
        session, "GET", fakes.base_url() + "/test/cookie/set?name=sid&value=abc", kOnce);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_EQ(login->text(), "cookie ok");
    // The response carries the address reached after redirects, not the one asked for.
    EXPECT_EQ(login->url, require);

    const auto again = request_with_retry(session, "GET", require, kOnce);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << "the cookie must survive to the next call";

    // A second client has a cookie store of its own, so the same page turns it away.
    auto other = create_site_session(kDefaultScraperUserAgent);
    const auto stranger = request_with_retry(other, "GET", require, kOnce);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 403) << "cookies must not leak between client objects";
}

// A service client never follows a redirect, so the key it carries reaches no other host; a site
// client follows unless the call says otherwise.
TEST(HttpSession, RedirectsFollowedOnlyBySiteClientsThatAllowThem) {
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    const struct {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, which lets each row build
        // its own client type.
        HttpSession (*make)();
        bool allow_redirects;
        int status;
    } cases[] = {
        {"service client", [] { return create_session(kApiUserAgent); }, true, 302},
        {"site client", [] { return create_site_session(kDefaultScraperUserAgent); }, true, 200},
        {"site client told not to", [] { return create_site_session(kDefaultScraperUserAgent); },
         false, 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fakes = fresh_fakes();
        auto session = c.make();

        const auto response =
            request_with_retry(session, "GET", fakes.base_url() + "/test/redirect/2", kOnce,
                               {.allow_redirects = c.allow_redirects});

        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        // Following takes three requests: /test/redirect/2, then /test/redirect/1, then the page
        // that answers 200. Not following stops after the first.
        EXPECT_EQ(fakes.requests().size(), c.status == 302 ? 1u : 3u);
        if (c.status == 302) {
            EXPECT_EQ(response->header("location"), "/test/redirect/1");
            // An unfollowed 302 still counts as ok, so a caller that needs the page itself must
            // look at the status.
            EXPECT_TRUE(response->ok());
        }
    }
}

// Site addresses come from outside: without the test switch a site client opens no connection
// to an internal address, however the URL names it.
TEST(HttpSession, SiteClientsRefuseInternalAddresses) {
    auto& fakes = fresh_fakes();
    // The URLs use the port of a running server, so without the refusal a connection could succeed
    // and show up in the request list.
    const std::string port = std::to_string(fakes.port());
    // The number form is 127 * 16777216 + 1 = 2130706433. Checking the address actually connected
    // to, not the URL text, is what catches such spellings.
    const std::string urls[] = {
        fakes.site_url("charsets") + "/utf8.html",  // a name that resolves to loopback
        "http://127.0.0.1:" + port + "/test/echo",
        "http://127.1.2.3:" + port + "/test/echo",
        "http://localhost:" + port + "/test/echo",
        "http://[::1]:" + port + "/test/echo",
        "http://[::ffff:127.0.0.1]:" + port + "/test/echo",
        "http://2130706433:" + port + "/test/echo",  // 127.0.0.1 as one number
        "http://0.0.0.0:" + port + "/test/echo",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // Set explicitly so that a value in the environment of the test run cannot change the
        // result.
        ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", "0");
        LogCapture log(get_logger("http"));
        SleepRecorder sleeps;
        auto session = create_site_session(kDefaultScraperUserAgent);

        // Two retries are allowed here, so the empty list of waits means that the refusal itself
        // ended the call.
        EXPECT_FALSE(request_with_retry(session, "GET", url, {.max_retries = 2, .timeout = 5}));

        EXPECT_TRUE(sleeps.waits().empty()) << "a refusal is not retried";
        // Asserted, not just expected, because the next check reads the first message.
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_TRUE(log.messages()[0].starts_with("リクエスト失敗（リトライ不可）: " + url +
                                                  " - 内部アドレス "))
            << log.messages()[0];
    }
    EXPECT_TRUE(fakes.requests().empty());

    // The switch is read when the client is made.
    auto allowed = [] {
        // The variable is set only while the client is being built; the scope ends before the
        // request below is sent.
        ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", "1");
        return create_site_session(kDefaultScraperUserAgent);
    }();
    // The same address was refused as the first entry in the loop, so only the client's own
    // setting makes the difference.
    const auto response = request_with_retry(allowed, "GET", urls[0], kOnce);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
}

// The check runs on every connection, so a redirect from an outside host to an internal one is
// refused. Here the fakes stand for the outside host; the internal target must see nothing.
TEST(HttpSession, RedirectToAnInternalAddressIsRefused) {
    auto& fakes = fresh_fakes();
    // This server would answer 200, so a connection that got through would also make the response
    // check fail.
    kovanta::testing::RawHttpServer internal([](int fd, const std::string&) {
        kovanta::testing::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    const std::string target = internal.url() + "/admin";
    fakes.script({{"path", "/go"}, {"status", 302}, {"headers", {{"Location", target}}}});
    ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", "0");
    auto session = create_site_session(kDefaultScraperUserAgent);
    auto& refuse = session.impl().refuse_connection;
    // The policy exists only on a site client made with the switch off, and the wrapper below
    // depends on having one to call.
    ASSERT_TRUE(refuse);
    // The old policy is copied into the lambda before the assignment replaces it; a reference
    // would make the wrapper call itself without end. Both servers are on loopback, so the port is
    // what tells the outside one apart.
    refuse = [outside = fakes.port(), policy = refuse](const std::string& address, int port) {
        return port != outside && policy(address, port);
    };
    LogCapture log(get_logger("http"));

    const auto response = request_with_retry(session, "GET", fakes.base_url() + "/go", kOnce);

    EXPECT_FALSE(response);
    // One request for /go proves that the first hop was let through and that the refusal hit the
    // redirect target.
    EXPECT_EQ(fakes.requests("/go").size(), 1u);
    EXPECT_EQ(internal.connections(), 0);
    // The log names the address first asked for, not the redirect target, together with the
    // internal address that was refused.
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"リクエスト失敗（リトライ不可）: " + fakes.base_url() +
                                       "/go" + " - 内部アドレス 127.0.0.1 への接続を拒否しました"});
}

TEST(HttpSession, KeepsTheConnectionAlive) {
    auto& fakes = fresh_fakes();
    auto session = create_session(kApiUserAgent);
    // remote_port is the client's side of the connection as the server sees it. A new connection
    // would normally get another port, so equal values mean reuse.
    auto port = [&] {
        return request_with_retry(session, "GET", fakes.base_url() + "/test/connection", kOnce)
            ->json()["remote_port"];
    };
    // Which of the two calls runs first does not matter, since only equality is checked.
    EXPECT_EQ(port(), port());
}

TEST(HttpSession, TextUsesTheResponseCharsetOrTheCallersChoice) {
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    auto& fakes = fresh_fakes();
    auto session = create_site_session(kDefaultScraperUserAgent);
    auto get = [&](const std::string& path) {
        auto response =
            request_with_retry(session, "GET", fakes.site_url("charsets") + path, kOnce);
        EXPECT_TRUE(response && response->status == 200) << path;
        // An empty response stands in for a failed call, so the checks that follow fail normally
        // instead of reading an empty optional.
        return response.value_or(HttpResponse{});
    };

    // This page declares its charset in the header, so text() needs no argument. The ① is one of
    // the Windows extensions to Shift_JIS.
    const auto sjis = get("/sjis.html");
    EXPECT_EQ(sjis.charset(), "Shift_JIS");
    EXPECT_NE(sjis.text().find("株式会社テスト ①～"), std::string::npos) << sjis.text();

    // This page declares no charset, so the caller has to name it. The same stored bytes are
    // decoded twice, as text() leaves the body unchanged.
    const auto euc = get("/eucjp.html");
    EXPECT_EQ(euc.charset(), std::nullopt);
    EXPECT_NE(euc.text("EUC-JP").find("株式会社テスト"), std::string::npos);
    EXPECT_EQ(euc.text().find("株式会社"), std::string::npos) << "no charset: read as UTF-8";

    // After the redirect both the address and the decoded text belong to the target page.
    const auto moved = get("/moved.html");
    EXPECT_EQ(moved.url, fakes.site_url("charsets") + "/utf8.html");
    EXPECT_NE(moved.text().find("株式会社テスト"), std::string::npos);

    EXPECT_NE(get("/robots.txt").text().find("Disallow: /private/"), std::string::npos);
}

TEST(HttpSession, JsonOfTheBody) {
    auto& fakes = fresh_fakes();
    // Two replies are scripted for one path and used in turn: valid JSON for the first request,
    // HTML for the second.
    fakes.script(
        {{{"path", "/j"}, {"json", {{"credits", 1}}}}, {{"path", "/j"}, {"body", "<html>"}}});
    auto session = create_session(kApiUserAgent);

    EXPECT_EQ(request_with_retry(session, "GET", fakes.base_url() + "/j", kOnce)->json()["credits"],
              1);
    // A body that is not JSON does not fail the request; the exception comes only when json() is
    // called.
    const auto not_json = request_with_retry(session, "GET", fakes.base_url() + "/j", kOnce);
    EXPECT_THROW(not_json->json(), nlohmann::json::parse_error);
}

}  // namespace
}  // namespace leadgen
