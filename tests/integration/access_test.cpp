// The access rule, CORS and the error answers, against the real server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/api_fixture.hpp"

namespace itest {
namespace {

// Sends `head` (and nothing after it) on a fresh connection; returns the server's whole answer
// (head and Content-Length bytes), or what came within 5 seconds. Shows what the server decides
// before it has read any body.
std::string answer_to_head(int port, const std::string& head) {
    // A failure to open the socket, connect or send the head skips the read loop and gives an
    // empty string, which callers notice because the status line they expect is missing.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit holds for each recv on its own, not for the whole exchange: when the server keeps
    // the connection open but sends nothing more, recv returns -1 after five seconds and the loop
    // ends with what has arrived.
    timeval five{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &five, sizeof five);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size())) {
        char buffer[4096];
        ssize_t n;
        // Ends on 0 (the server closed the connection), on -1 (an error or the timeout), or
        // through the break once the answer is complete. The break saves a wait for the timeout on
        // a connection that is kept alive.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, n);
            // Both searches run over everything received so far, because the head may arrive split
            // over several reads.
            const auto end = answer.find("\r\n\r\n");
            const auto length = answer.find("Content-Length: ");
            // `length < end` makes sure the match lies in the head and not in the body. With the
            // blank line found at 80 and "Content-Length: 50", the answer is complete at 80 + 4 +
            // 50 = 134 bytes; 16 skips the header name, colon and space, and stoul stops at the
            // line end.
            if (end != std::string::npos && length != std::string::npos && length < end &&
                answer.size() >= end + 4 + std::stoul(answer.substr(length + 16))) {
                break;
            }
        }
    }
    ::close(fd);
    return answer;
}

// Adds nothing to ApiTest<>; it only gives these tests a suite name of their own. `server_` comes
// from the base.
class AccessTest : public ApiTest<> {};

// Sends each form of the Authorization header to a path that needs the token. The scheme may be
// left out and trailing spaces are ignored, but "bearer" in lower case is refused.
TEST_F(AccessTest, TokenForms) {
    const std::string token = kTestToken;
    // The last two rows carry bytes outside ASCII. The first of them swaps the token's last
    // character for two bytes, so it shares all but the end with the real token; both must get a
    // plain 401 and not an error from the comparison.
    const struct {
        std::string header;
        int status;
    } cases[] = {
        {"Bearer " + token, 200},
        {token, 200},
        {"Bearer " + token + "   ", 200},
        {"bearer " + token, 401},
        {"Bearer ", 401},
        {"Bearer wrong-token", 401},
        {"Bearer " + token.substr(0, token.size() - 1) + "\xC3\xA9", 401},
        {"Bearer \xE3\x83\x88\xE3\x83\xBC\xE3\x82\xAF\xE3\x83\xB3", 401},
    };
    auto client = server_->client(false);
    for (const auto& c : cases) {
        auto res = client->Get("/api/bootstrap", {{"Authorization", c.header}});
        // A request that got no answer yields an empty result, so the test must stop before `res`
        // is dereferenced. The checks below use EXPECT, which lets the remaining rows run after a
        // mismatch.
        ASSERT_TRUE(res) << c.header;
        EXPECT_EQ(res->status, c.status) << c.header;
        if (c.status == 401) {
            EXPECT_EQ(nlohmann::json::parse(res->body)["detail"], "アプリから操作してください");
        }
    }
    // No header at all is a different case from an empty token. It also shows that client(false)
    // adds no token by itself.
    auto missing = client->Get("/api/bootstrap");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 401);
}

TEST_F(AccessTest, MetaAndHealthNeedNoToken) {
    auto client = server_->client(false);
    auto meta = client->Get("/api/meta");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->status, 200);
    // The whole object is compared, so an added field fails as well as a changed one. The
    // parentheses around the expected value keep the macro from splitting it at the commas inside
    // the braces.
    EXPECT_EQ(
        nlohmann::json::parse(meta->body),
        (nlohmann::json{{"app", "Kovanta"}, {"version", "1.0.0"}, {"unsubscribeMode", "reply"}}));
    auto health = client->Get("/api/health");
    ASSERT_TRUE(health);
    const auto body = nlohmann::json::parse(health->body);
    EXPECT_EQ(body["ok"], true);
    // Only the length is checked, as the day changes: a date such as 2026-01-05 has ten
    // characters.
    EXPECT_EQ(body["date"].get<std::string>().size(), 10u);
}

TEST_F(AccessTest, BootstrapOfAFreshAccount) {
    auto res = server_->client()->Get("/api/bootstrap");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // ordered_json keeps the keys in the order they were sent, while plain json would sort them.
    // The comparison below therefore checks the order of the sections too.
    const auto snapshot = nlohmann::ordered_json::parse(res->body);
    std::vector<std::string> keys;
    for (const auto& item : snapshot.items()) keys.push_back(item.key());
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{
            "me",       "tenant",     "setupDone",  "unsubscribeMode", "companies", "callLogs",
            "messages", "activities", "jobs",       "schedules",       "profiles",  "suppressions",
            "services", "users",      "rules",      "budget",          "usage",     "teamStats",
            "options",  "replyStats", "heldReplies"}));
    // Each of these must be an empty array; null would not be equal to it.
    for (const char* list : {"companies", "callLogs", "messages", "activities", "jobs", "schedules",
                             "profiles", "suppressions", "usage", "heldReplies"}) {
        EXPECT_EQ(snapshot[list], nlohmann::ordered_json::array()) << list;
    }
    // Stops the test on another count, since index 4 is read below.
    ASSERT_EQ(snapshot["services"].size(), 6u);
    for (const auto& service : snapshot["services"]) {
        EXPECT_EQ(service["configured"], false);
        EXPECT_EQ(service["status"], "未設定");
    }
    EXPECT_EQ(snapshot["services"][4]["available"], false);  // no OAuth client configured
    const auto& team = snapshot["teamStats"]["rows"];
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0]["user"], "担当者");
    EXPECT_EQ(team[0]["total"], 0);
    EXPECT_EQ(snapshot["options"]["sendVia"], "smtp");
    EXPECT_EQ(snapshot["options"]["bounce"], nlohmann::ordered_json::object());
    // Only has to be filled in, so a different default model does not break this test.
    EXPECT_FALSE(snapshot["options"]["model"].get<std::string>().empty());
    EXPECT_EQ(snapshot["me"]["name"], "担当者");
    EXPECT_EQ(snapshot["me"]["role"], "管理者");
    EXPECT_EQ(snapshot["users"].size(), 1u);
    EXPECT_EQ(snapshot["rules"]["perDay"], 40);
    EXPECT_EQ(snapshot["rules"]["autoFooter"], true);
    EXPECT_EQ(snapshot["budget"]["monthlyJpy"], 1000);
    EXPECT_EQ(snapshot["setupDone"], false);
}

// Covers both halves of CORS: the OPTIONS preflight and the header on the actual answer. A browser
// needs both for a request with an Authorization header.
TEST_F(AccessTest, CorsAllowsOnlyListedOrigins) {
    auto client = server_->client(false);
    const httplib::Headers preflight = {
        {"Origin", "http://localhost:5173"},
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "authorization,content-type"}};
    auto allowed = client->Options("/api/bootstrap", preflight);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 200);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
    // The answer repeats the header names the preflight asked for.
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Headers"),
              "authorization,content-type");
    // Without this header a browser withholds the answers to requests made with cookies; access
    // here rests on the token header.
    EXPECT_FALSE(allowed->has_header("Access-Control-Allow-Credentials"));

    for (const char* origin : {"kovanta://localhost", "https://kovanta.localhost"}) {
        auto simple = client->Get("/api/meta", {{"Origin", origin}});
        ASSERT_TRUE(simple);
        EXPECT_EQ(simple->get_header_value("Access-Control-Allow-Origin"), origin);
        // Scripts from another origin can read only a few basic response headers unless the others
        // are listed here.
        EXPECT_EQ(simple->get_header_value("Access-Control-Expose-Headers"), "X-Filename, ETag");
    }

    // An unlisted origin is refused by leaving out the allow header, which makes the browser block
    // the call. The status is not part of the rule, so it is not checked.
    auto other = client->Options("/api/bootstrap", {{"Origin", "http://evil.example"},
                                                    {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    auto other_simple = client->Get("/api/meta", {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(other_simple);
    EXPECT_FALSE(other_simple->has_header("Access-Control-Allow-Origin"));
}

TEST_F(AccessTest, UnknownPathAndNoCompression) {
    // This client sends the token, so the unknown path is answered with 404 and not stopped at
    // 401.
    auto client = server_->client();
    auto unknown = client->Get("/api/no-such-thing");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(nlohmann::json::parse(unknown->body)["detail"].is_string());

    // Otherwise the client would unpack a compressed body by itself and the JSON check below would
    // pass either way.
    client->set_decompress(false);
    auto res = client->Get("/api/bootstrap", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("Content-Encoding"));
    EXPECT_TRUE(nlohmann::json::accept(res->body));
}

// Every head announces a body that is not sent. A server that waited for it would leave the answer
// empty, and the status line comparison would fail.
TEST_F(AccessTest, RequestsAreJudgedBeforeTheirBodyIsRead) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n";
    const std::string token = std::string("Authorization: Bearer ") + kTestToken + "\r\n";
    // The rows also fix the order of the checks: the first is far over the size limit but gets
    // 401, so the token is judged before the length. The CSV path has a larger limit and its own
    // message. The last row announces just 30 bytes, which leaves the encoding as the only reason
    // to refuse it.
    const struct {
        std::string head;
        std::string status_line;
        std::string detail;
    } cases[] = {
        // 100 MB announced without a token: refused before a byte of it is read.
        {"POST /api/companies/bulk HTTP/1.1\r\n" + host + "Content-Length: 104857600\r\n\r\n",
         "HTTP/1.1 401", "アプリから操作してください"},
        {"POST /api/companies/bulk HTTP/1.1\r\n" + host + token + "Content-Length: 2000000\r\n\r\n",
         "HTTP/1.1 413", "リクエストが大きすぎます"},
        {"POST /api/jobs/csv HTTP/1.1\r\n" + host + token + "Content-Length: 6000000\r\n\r\n",
         "HTTP/1.1 413", "ファイルが大きすぎます（5MBまで）"},
        {"POST /api/companies/bulk HTTP/1.1\r\n" + host + token +
             "Content-Encoding: gzip\r\nContent-Length: 30\r\n\r\n",
         "HTTP/1.1 415", "圧縮されたリクエストには対応していません"},
    };
    for (const auto& c : cases) {
        const auto answer = answer_to_head(server_->port(), c.head);
        EXPECT_EQ(answer.substr(0, c.status_line.size()), c.status_line) << c.head;
        EXPECT_NE(answer.find(c.detail), std::string::npos) << c.head;
    }
}

// Name and port must both match. The name is compared without regard to case, while another port
// or a missing one is refused even with a loopback address. This stops a web page whose own host
// name has been pointed at 127.0.0.1.
TEST_F(AccessTest, OnlyItsOwnLoopbackNamesAreServed) {
    const std::string port = std::to_string(server_->port());
    const struct {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200},       {"LocalHost:" + port, 200},
        {"[::1]:" + port, 200},     {"rebound.example:" + port, 403}, {"127.0.0.1:1", 403},
        {"127.0.0.1", 403},
    };
    auto client = server_->client(false);
    for (const auto& c : cases) {
        // Only the header changes; the connection goes to the same server for every row.
        auto res = client->Get("/api/meta", {{"Host", c.host}});
        ASSERT_TRUE(res) << c.host;
        EXPECT_EQ(res->status, c.status) << c.host;
    }
    // HTTP/1.0 allows a request without Host, whereas in 1.1 its absence is an error in itself and
    // could hide the rule tested here.
    const auto without_host = answer_to_head(server_->port(), "GET /api/meta HTTP/1.0\r\n\r\n");
    EXPECT_EQ(without_host.substr(0, 12), "HTTP/1.1 403");
}

// 200 arrays within one object give 201 levels. Every bracket is closed, so the text is valid JSON
// and only its depth can be the reason for the refusal.
TEST_F(AccessTest, DeeplyNestedJsonIsRefused) {
    std::string deep = "{\"email\": ";
    for (int i = 0; i < 200; ++i) deep += "[";
    for (int i = 0; i < 200; ++i) deep += "]";
    deep += "}";
    auto res = server_->client()->Post("/api/suppressions", deep, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
    // Here `detail` is a list of entries with a `msg`, unlike the plain string of the 401 answers.
    EXPECT_EQ(nlohmann::json::parse(res->body)["detail"][0]["msg"], "JSON の入れ子が深すぎます");
}

}  // namespace
}  // namespace itest
