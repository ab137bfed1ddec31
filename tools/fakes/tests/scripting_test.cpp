// The scripting layer of kovanta-fakes, over real HTTP: scripted answers win over the built-in
// routes, requests are recorded whole, and fixture sites are served as raw bytes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "fakes/fakes_process.hpp"

namespace fakes {
namespace {

// The source directory comes from a macro that the build must define, so the fixtures are found
// from whatever directory the test runs in.
const std::filesystem::path kSites =
    std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "fixtures" / "sites";

std::string read_bytes(const std::filesystem::path& file) {
    // Binary mode prevents newline translation, which would spoil the byte comparison. A file that
    // cannot be opened gives an empty string, not an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Scripting, ScriptedAnswerWinsAndTheConnectionStaysUsable) {
    FakesProcess fakes;
    fakes.script({{"path", "/test/echo"},
                  {"method", "POST"},
                  {"status", 429},
                  {"retry_after", "7"},
                  {"body", "slow down"}});
    httplib::Client client(fakes.base_url());
    // Without this httplib closes the connection after a request. Reusing it means that a body
    // left unread by the scripted answer would corrupt the second request.
    client.set_keep_alive(true);

    const auto scripted = client.Post("/test/echo", "first", "text/plain");
    // A Result is false when no response arrived, and dereferencing it then would be invalid.
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->status, 429);
    EXPECT_EQ(scripted->get_header_value("Retry-After"), "7");
    EXPECT_EQ(scripted->body, "slow down");

    // The queue is empty now, so the built-in route answers, on the same kept-alive connection.
    const auto built_in = client.Post("/test/echo?x=1", "second", "text/plain");
    ASSERT_TRUE(built_in);
    EXPECT_EQ(built_in->status, 200);
    EXPECT_EQ(nlohmann::json::parse(built_in->body)["body"], "second");

    // The path filter ignores the query, so the request with x=1 is found as well.
    const auto recorded = fakes.requests("/test/echo");
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["body"], "first");
    EXPECT_EQ(recorded[0]["method"], "POST");
    EXPECT_EQ(recorded[1]["body"], "second");
    EXPECT_EQ(recorded[1]["query"], (nlohmann::json{{"x", "1"}}));
    EXPECT_EQ(recorded[1]["headers"]["Content-Type"], "text/plain");
    // httplib's server adds REMOTE_ADDR to the headers by itself, and the record should hold what
    // the client sent.
    EXPECT_FALSE(recorded[1]["headers"].contains("REMOTE_ADDR"));
}

TEST(Scripting, AnswersMatchMethodPathAndHostInOrder) {
    FakesProcess fakes;
    // The first matching answer wins, and those passed over stay queued. The other.localhost
    // request takes one of the two 503s, acme takes the 202 although the 503 would match too, the
    // POST takes the 201, and the next GET uses up the last 503.
    fakes.script(nlohmann::json::array({
        {{"path", "/m"}, {"method", "POST"}, {"status", 201}},
        {{"path", "/m"}, {"host", "acme.localhost"}, {"status", 202}},
        {{"path", "/m"}, {"status", 503}, {"repeat", 2}},
    }));
    httplib::Client client(fakes.base_url());
    auto get = [&](const char* host) { return client.Get("/m", {{"Host", host}})->status; };

    EXPECT_EQ(get("other.localhost"), 503);  // the POST and the acme answers do not match
    EXPECT_EQ(get("acme.localhost"), 202);
    EXPECT_EQ(client.Post("/m", "", "text/plain")->status, 201);
    EXPECT_EQ(get("127.0.0.1"), 503);
    EXPECT_EQ(get("127.0.0.1"), 404);  // queue used up, no built-in route
}

TEST(Scripting, MalformedScriptIsRefusedWhole) {
    FakesProcess fakes;
    // The first script pairs a valid answer for /a with a bad one. The object scripts also name
    // /a, so the single request after the loop shows whether any part of a refused script was
    // kept.
    const nlohmann::json bad_scripts[] = {
        nlohmann::json::array({{{"path", "/a"}}, {{"path", "no-slash"}}}),
        {{"path", "/a"}, {"status", "200"}},
        {{"path", "/a"}, {"status", 99}},
        {{"path", "/a"}, {"repeat", 0}},
        {{"path", "/a"}, {"headers", {{"X", 1}}}},
        nlohmann::json("text"),
    };
    for (const auto& script : bad_scripts) {
        EXPECT_THROW(fakes.script(script), std::runtime_error) << script.dump();
    }
    EXPECT_EQ(httplib::Client(fakes.base_url()).Get("/a")->status, 404);
}

TEST(Scripting, ResetDropsAnswersAndRecords) {
    FakesProcess fakes;
    fakes.script({{"path", "/r"}, {"status", 500}});
    httplib::Client client(fakes.base_url());
    // Leaves one recorded request while the answer for /r is still queued, so reset has something
    // of both kinds to drop.
    ASSERT_EQ(client.Get("/test/status/204")->status, 204);

    fakes.reset();

    // Must come before the request for /r, which would itself be recorded.
    EXPECT_TRUE(fakes.requests().empty());
    EXPECT_EQ(client.Get("/r")->status, 404);
}

TEST(Scripting, ScenarioFileIsLoadedAtStart) {
    // The random number keeps test runs on the same machine from sharing a file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("fakes-scenario-" + std::to_string(std::random_device()()) + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the process starts.
    std::ofstream(file) << R"({"answers": [{"path": "/s", "json": {"ok": true}}],
                               "serper": {"balance": 5}})";
    FakesProcess fakes({.scenario = file});
    // Removing the file at once relies on the scenario having been read by the time the
    // constructor returns.
    std::filesystem::remove(file);
    httplib::Client client(fakes.base_url());

    const auto answer = client.Get("/s");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(answer->body)["ok"], true);
    // Sections other than answers end up in the configuration.
    EXPECT_EQ(nlohmann::json::parse(client.Get("/_control/config")->body)["serper"]["balance"], 5);
}

TEST(Sites, ServedByHostOrPathAsRawBytes) {
    FakesProcess fakes({.sites = kSites});
    httplib::Client client(fakes.base_url());
    // The label before .localhost names the site directory. The connection still goes to base_url,
    // so the name is never looked up.
    const httplib::Headers by_host = {{"Host", "charsets.localhost"}};

    const auto page = client.Get("/sjis.html", by_host);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, read_bytes(kSites / "charsets" / "sjis.html"));
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=Shift_JIS");

    const auto euc = client.Get("/sites/charsets/eucjp.html");
    EXPECT_EQ(euc->body, read_bytes(kSites / "charsets" / "eucjp.html"));
    // No charset is announced here, unlike for sjis.html, so a client has to find the encoding in
    // the page.
    EXPECT_EQ(euc->get_header_value("Content-Type"), "text/html");

    const auto robots = client.Get("/robots.txt", by_host);
    EXPECT_EQ(robots->body, read_bytes(kSites / "charsets" / "robots.txt"));
    EXPECT_EQ(robots->get_header_value("Content-Type"), "text/plain");

    const auto moved = client.Get("/moved.html", by_host);
    // httplib does not follow redirects unless told to, so the 301 itself is visible.
    EXPECT_EQ(moved->status, 301);
    EXPECT_EQ(moved->get_header_value("Location"), "/utf8.html");

    EXPECT_EQ(client.Get("/missing.html", by_host)->status, 404);
    // The path would resolve to robots.txt, which exists, so the 404 shows that a dot-dot segment
    // is refused and not resolved. The next line repeats this percent-encoded.
    EXPECT_EQ(client.Get("/sites/charsets/../charsets/robots.txt")->status, 404);
    EXPECT_EQ(client.Get("/sites/charsets/%2e%2e/charsets/robots.txt")->status, 404);
    EXPECT_EQ(client.Get("/sites/nosuchsite/")->status, 404);

    // Recorded before the answer went out.
    EXPECT_EQ(fakes.requests("/sjis.html").size(), 1u);
}

}  // namespace
}  // namespace fakes
