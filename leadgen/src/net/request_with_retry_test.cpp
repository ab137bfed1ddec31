/*
 * Runs request_with_retry against local servers and checks what a caller can observe: the returned
 * response, the waits asked for, the exact log lines and the number of requests that arrived.
 * SleepRecorder takes the place of the real sleep, so back-offs of many seconds cost no time,
 * while time-outs and deadlines run on the real clock. LogCapture reads the logger named http, the
 * one the code under test writes to. Both are set up before the call, and each case gets new ones
 * so that nothing carries over from the case before.
 */
#include "leadgen/net/request_with_retry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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
using kovanta::testing::gzip_answer;
using kovanta::testing::gzip_of_repeated;
using kovanta::testing::RawHttpServer;
using kovanta::testing::ScopedEnv;
using kovanta::testing::trickle;

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using testing::SleepRecorder;

// Puts the level name in front of each message, so that one comparison checks severity, wording
// and order together.
std::vector<std::string> log_lines(const LogCapture& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.lines()) {
        out.push_back(std::string(spdlog::level::to_string_view(line.level).data()) + " " +
                      line.message);
    }
    return out;
}

// Builds one scripted answer for the fake server. With repeat 3 the same answer serves three
// requests before the next entry takes over. Without retry_after the key is left out altogether,
// so the case tests the plain back-off.
nlohmann::json answer(int status, std::optional<std::string> retry_after = std::nullopt,
                      int repeat = 1) {
    nlohmann::json a = {{"path", "/t"}, {"status", status}, {"repeat", repeat}};
    if (retry_after) a["retry_after"] = *retry_after;
    return a;
}

// Every branch that ends with a response, over real HTTP. {U} in a log line stands for the URL.
TEST(RequestWithRetry, StatusSequencesWaitsAndLogLines) {
    // The number of expected waits also fixes the number of requests, as there is one wait between
    // two attempts and none after the last.
    struct Case {
        const char* name;
        nlohmann::json script;
        RetrySettings retry;
        int expected_status;
        std::vector<double> expected_waits;
        std::vector<std::string> expected_log;
    };
    // Cases that leave out max_retries and backoff_seconds rely on the defaults of 3 retries and 2
    // s, hence the counts out of 4 and the waits 2, 4, 8. Changing those defaults means changing
    // these rows. An unreadable Retry-After is no reset: with a back-off of 1.5 the waits stay 1.5
    // and 3.
    const Case cases[] = {
        {"no retries: one attempt, status that did not clear",
         {answer(503)},
         {.max_retries = 0, .label = "T"},
         503,
         {},
         {"error [T] HTTP 503 が解消しませんでした: {U}"}},
        {"three 503 then 200 with the defaults",
         {answer(503, std::nullopt, 3), answer(200)},
         {.label = "T"},
         200,
         {2, 4, 8},
         {"warning [T] HTTP 503。2.0秒待機して再試行 (1/4)",
          "warning [T] HTTP 503。4.0秒待機して再試行 (2/4)",
          "warning [T] HTTP 503。8.0秒待機して再試行 (3/4)"}},
        {"four 503: the last response is returned, not nothing",
         {answer(503, std::nullopt, 4)},
         {},
         503,
         {2, 4, 8},
         {"warning HTTP 503。2.0秒待機して再試行 (1/4)",
          "warning HTTP 503。4.0秒待機して再試行 (2/4)",
          "warning HTTP 503。8.0秒待機して再試行 (3/4)",
          "error HTTP 503 が解消しませんでした: {U}"}},
        {"429 with Retry-After 0 retries at once",
         {answer(429, "0"), answer(200)},
         {.label = "Serper"},
         200,
         {0},
         {"warning [Serper] レートリミット(429)。0.0秒待機して再試行 (1/4)"}},
        {"Retry-After 600 is cut to 120",
         {answer(429, "600"), answer(200)},
         {.max_retries = 1, .label = "T"},
         200,
         {120},
         {"warning [T] レートリミット(429)。120.0秒待機して再試行 (1/2)"}},
        {"Retry-After as a past HTTP-date waits 0",
         {answer(503, "Wed, 21 Oct 2015 07:28:00 GMT"), answer(200)},
         {.max_retries = 1, .label = "T"},
         200,
         {0},
         {"warning [T] HTTP 503。0.0秒待機して再試行 (1/2)"}},
        {"negative Retry-After waits 0",
         {answer(502, "-5"), answer(200)},
         {.max_retries = 1, .label = "T"},
         200,
         {0},
         {"warning [T] HTTP 502。0.0秒待機して再試行 (1/2)"}},
        {"unreadable Retry-After keeps the back-off",
         {answer(500, "soon"), answer(504), answer(200)},
         {.max_retries = 2, .backoff_seconds = 1.5, .label = "T"},
         200,
         {1.5, 3},
         {"warning [T] HTTP 500。1.5秒待機して再試行 (1/3)",
          "warning [T] HTTP 504。3.0秒待機して再試行 (2/3)"}},
        {"404 is returned at once and silently", {answer(404)}, {.label = "T"}, 404, {}, {}},
        {"401 is returned at once and silently", {answer(401)}, {.label = "T"}, 401, {}, {}},
        {"501 is not retried", {answer(501)}, {.label = "T"}, 501, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so answers left unused by one case cannot serve the next and
        // the request count starts from zero.
        auto& fakes = fresh_fakes();
        fakes.script(c.script);
        const std::string url = fakes.base_url() + "/t";
        // Must be in place before the call, or the back-offs would be slept for real, up to 120 s
        // in one case.
        SleepRecorder sleeps;
        LogCapture log(get_logger("http"));
        auto session = create_session(kApiUserAgent);

        const auto response = request_with_retry(session, "GET", url, c.retry);

        // Even the cases that end in 503 expect a response here; only the log tells that the
        // retries ran out.
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->status, c.expected_status);
        // The doubles are compared exactly, which works because the waits are small powers of two
        // times the back-off, or values taken over from the header or its limits.
        EXPECT_EQ(sleeps.waits(), c.expected_waits);
        std::vector<std::string> expected_log;
        for (std::string line : c.expected_log) {
            // The port of the fake server is known only at run time, so the URL is filled in here.
            // Lines without the mark, such as those announcing a wait, stay as they are.
            if (auto at = line.find("{U}"); at != std::string::npos) line.replace(at, 3, url);
            expected_log.push_back(line);
        }
        EXPECT_EQ(log_lines(log), expected_log);
        // Three waits mean four requests. This catches a retry that was logged but never sent, or
        // sent without a wait.
        EXPECT_EQ(fakes.requests("/t").size(), c.expected_waits.size() + 1);
    }
}

// A time-out is retried like a 503, but there is no response to hand back at the end, so the call
// gives nothing and logs a closing error.
TEST(RequestWithRetry, EveryAttemptTimingOutGivesNothingAfterAllAttempts) {
    auto& fakes = fresh_fakes();
    // The delay of 2.5 s is well above the time-out of 1 s and below the default deadline of 4 s,
    // so the time-out is what ends each attempt. Two slow answers cover both attempts.
    fakes.script({{"path", "/slow"}, {"delay_ms", 2500}, {"repeat", 2}});
    const std::string url = fakes.base_url() + "/slow";
    SleepRecorder sleeps;
    LogCapture log(get_logger("http"));
    auto session = create_session(kApiUserAgent);

    const auto response =
        request_with_retry(session, "GET", url, {.max_retries = 1, .timeout = 1, .label = "T"});

    EXPECT_FALSE(response.has_value());
    // One wait of the default 2 s between the two attempts; a second entry would mean a pointless
    // sleep before giving up.
    EXPECT_EQ(sleeps.waits(), std::vector<double>{2});
    EXPECT_EQ(log_lines(log),
              (std::vector<std::string>{"warning [T] タイムアウト (1/2): " + url,
                                        "warning [T] タイムアウト (2/2): " + url,
                                        "error [T] リトライ上限に達しました: " + url}));
    // Both requests reached the server, so the time-outs came from slow answers and not from
    // failed connections.
    EXPECT_EQ(fakes.requests("/slow").size(), 2u);
}

TEST(RequestWithRetry, RefusedConnectionIsRetriedThenGivesNothing) {
    // Nothing is expected to listen on a port just reported as free, so connecting is refused at
    // once.
    const std::string url = "http://127.0.0.1:" + std::to_string(free_port()) + "/x";
    SleepRecorder sleeps;
    LogCapture log(get_logger("http"));
    auto session = create_session(kApiUserAgent);

    // A POST with a body is repeated just like a GET; the method plays no part in the choice to
    // retry.
    const auto response =
        request_with_retry(session, "POST", url, {.max_retries = 2, .backoff_seconds = 0.5},
                           {.json = nlohmann::json{{"q", "x"}}});

    EXPECT_FALSE(response.has_value());
    // The back-off of 0.5 gives 0.5 and then 1.0 s. The third failure is the last, so no 2.0
    // follows.
    EXPECT_EQ(sleeps.waits(), (std::vector<double>{0.5, 1.0}));
    // With no label the lines carry no bracketed tag and no leading space. The text after the dash
    // is the error kind reported by the attempt.
    EXPECT_EQ(log_lines(log), (std::vector<std::string>{
                                  "warning 接続エラー (1/3): " + url + " - CURLE_COULDNT_CONNECT",
                                  "warning 接続エラー (2/3): " + url + " - CURLE_COULDNT_CONNECT",
                                  "warning 接続エラー (3/3): " + url + " - CURLE_COULDNT_CONNECT",
                                  "error リトライ上限に達しました: " + url}));
}

// Answers that would hold the caller or fill its memory end the call early: a body that trickles
// in without ever stalling ends at the deadline, one that inflates past the limit ends there.
TEST(RequestWithRetry, TransfersAreBoundedInTimeAndSize) {
    // 64 MiB of blanks is four times the default limit of 16777216 bytes, yet shrinks to a small
    // download.
    const std::string bomb = gzip_of_repeated(' ', 64 * 1024 * 1024);
    // Makes sure the compressed form is far below both limits used here, so that only a check on
    // the inflated size can stop the transfer.
    ASSERT_LT(bomb.size(), 200'000u);
    // An empty truncated_at expects no response and an empty log_line expects silence. Retries are
    // allowed in each row, so that a single attempt proves that these outcomes are final.
    const struct {
        const char* name;
        RawHttpServer::Handler handler;
        RetrySettings retry;
        RequestOptions options;
        std::optional<std::size_t> truncated_at;  // a response is expected, cut after this size
        std::string log_line;                     // {U} stands for the URL
    } cases[] = {
        {"a byte every 0.3 s never stalls, but the deadline strikes",
         trickle(std::string(100, 'x'), std::chrono::milliseconds(300)),
         {.max_retries = 2, .timeout = 1, .deadline = 2, .label = "T"},
         {},
         std::nullopt,
         "error [T] 制限時間 2.0秒を超えたため中断しました: {U}"},
        {"the deadline defaults to four times the time-out",
         trickle(std::string(100, 'x'), std::chrono::milliseconds(300)),
         {.max_retries = 2, .timeout = 0.5, .label = "T"},
         {},
         std::nullopt,
         "error [T] 制限時間 2.0秒を超えたため中断しました: {U}"},
        {"a gzip bomb stops past the default limit",
         gzip_answer(bomb, "application/json"),
         {.max_retries = 2, .label = "T"},
         {},
         std::nullopt,
         "error [T] レスポンスが上限 16777216 バイトを超えたため中断しました: {U}"},
        {"a gzip bomb kept truncated at the caller's limit",
         gzip_answer(bomb),
         {.max_retries = 2, .label = "T"},
         {.max_body_bytes = 1'000'000, .keep_truncated = true},
         1'000'000,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(c.handler);
        const std::string url = server.url() + "/x";
        SleepRecorder sleeps;
        LogCapture log(get_logger("http"));
        auto session = create_session(kApiUserAgent);
        const auto started = std::chrono::steady_clock::now();

        const auto response = request_with_retry(session, "GET", url, c.retry, c.options);

        // Sending the whole trickled body would take about 30 s, at 100 bytes and 0.3 s each. The
        // bound of 4 s leaves room above the 2 s deadline.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        EXPECT_TRUE(sleeps.waits().empty()) << "not retried";
        // Counted at the server, as a retry without a wait would not show up in the recorded
        // sleeps.
        EXPECT_EQ(server.connections(), 1);
        if (c.truncated_at) {
            ASSERT_TRUE(response);
            EXPECT_EQ(response->status, 200);
            EXPECT_TRUE(response->truncated);
            // The content ends past the limit, not on it, because the transfer stops after the
            // piece that crosses it. With a limit of 1000000 the size may be up to 1016384, which
            // allows one piece of 16 KiB.
            EXPECT_GT(response->content.size(), *c.truncated_at);
            EXPECT_LE(response->content.size(), *c.truncated_at + 16 * 1024);
            // Only blanks may be found, which shows that the kept part is inflated text and not
            // raw gzip bytes.
            EXPECT_EQ(response->content.find_first_not_of(' '), std::string::npos);
        } else {
            EXPECT_FALSE(response);
        }
        std::vector<std::string> expected;
        if (!c.log_line.empty()) {
            std::string line = c.log_line;
            // A log_line that is not empty must contain the mark, as replace throws when find
            // gives npos.
            line.replace(line.find("{U}"), 3, url);
            expected.push_back(line);
        }
        EXPECT_EQ(log_lines(log), expected);
    }
}

// Requests that can never succeed: one attempt, no sleep, one error line, nothing returned.
// A site client, as only those follow redirects; the fakes stand for the outside.
TEST(RequestWithRetry, RequestsThatCannotBeSentFailAtOnce) {
    // Set before the session is created and kept for the whole test, so that the site client may
    // reach the fake server on loopback.
    ScopedEnv allow("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    auto& fakes = fresh_fakes();
    const std::string base = fakes.base_url();
    // The first four fail over the URL itself. The last starts with a normal request and fails
    // only after being redirected too often.
    const std::string cases[] = {
        "http://exa mple.com/",      // malformed
        "http://[::1/",              // malformed host
        "file:///etc/passwd",        // a scheme other than http/https
        "ftp://127.0.0.1/",          //
        base + "/test/redirect/40",  // too many redirects
    };
    for (const auto& url : cases) {
        SCOPED_TRACE(url);
        SleepRecorder sleeps;
        LogCapture log(get_logger("http"));
        auto session = create_site_session(kDefaultScraperUserAgent);

        const auto response = request_with_retry(session, "GET", url, {.label = "T"});

        EXPECT_FALSE(response.has_value());
        EXPECT_TRUE(sleeps.waits().empty());
        const auto lines = log_lines(log);
        // A second line would mean that the request was retried or that the closing give-up error
        // was logged as well.
        ASSERT_EQ(lines.size(), 1u);
        // Only the start of the line is compared, since the error text after the dash differs from
        // case to case.
        EXPECT_EQ(lines[0].rfind("error [T] リクエスト失敗（リトライ不可）: " + url + " - ", 0), 0u)
            << lines[0];
    }
}

// Wrong settings are errors of the calling code, so they throw instead of giving nothing like a
// failed request.
TEST(RequestWithRetry, BadArgumentsThrow) {
    auto session = create_session(kApiUserAgent);
    // One bad value in each row, with the rest left at usable defaults, so that a throw can be
    // traced to that value. Two bodies are refused even though the JSON object is empty.
    const struct {
        const char* name;
        std::string method;
        RetrySettings retry;
        RequestOptions options;
    } cases[] = {
        {"empty method", "", {}, {}},
        {"negative retries", "GET", {.max_retries = -1}, {}},
        {"negative back-off", "GET", {.backoff_seconds = -1}, {}},
        {"zero time-out", "GET", {.timeout = 0}, {}},
        {"negative deadline", "GET", {.deadline = -1}, {}},
        {"two bodies", "POST", {}, {.json = nlohmann::json::object(), .data = "x"}},
    };
    // The arguments are checked before the first attempt, so the URL is never contacted.
    for (const auto& c : cases) {
        EXPECT_THROW(
            request_with_retry(session, c.method, "http://127.0.0.1:1/", c.retry, c.options),
            std::invalid_argument)
            << c.name;
    }
}

}  // namespace
}  // namespace leadgen
