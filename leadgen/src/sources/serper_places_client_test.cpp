/*
 * Checks how map listings become leads and how the places client pages, removes repeats, books
 * usage and reacts to bad replies. Most tests are tables of cases; those that fetch take the
 * shared fake server fresh for each case, load listings or scripted replies, run fetch_leads and
 * compare the leads with the recorded requests, pauses, usage and log lines. Configured listings
 * are chosen by query text, with "*" standing for any query, while scripted replies are matched by
 * path and used in order. Replies therefore have to be set up before the fetch, in the order of
 * the expected calls.
 */
#include "leadgen/sources/serper_places_client.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "testing/log_capture.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using testing::SleepRecorder;

constexpr const char* kKey = "test-serper-key";

SerperPlacesClient make_places_client(const std::string& base_url, PlacesConfig config,
                                      UsageTracker* tracker = nullptr, std::string key = kKey) {
    return SerperPlacesClient(create_session(kApiUserAgent), std::move(key), std::move(config),
                              tracker, base_url);
}

std::vector<std::string> names_of(const std::vector<Lead>& leads) {
    std::vector<std::string> out;
    for (const auto& lead : leads) out.push_back(lead.name);
    return out;
}

// The cid is a JSON value so that it can be given as a number or as text. An empty website or
// phone leaves the field out altogether, as if the listing had none.
nlohmann::json place(const char* title, nlohmann::json cid, const char* website = "",
                     const char* phone = "") {
    nlohmann::json p = {{"title", title}, {"cid", cid}};
    if (*website) p["website"] = website;
    if (*phone) p["phoneNumber"] = phone;
    return p;
}

TEST(PlaceToLead, ReadsEveryFieldAndToleratesWrongTypes) {
    // The cid is larger than the greatest signed 64-bit integer, so it must be read as unsigned to
    // keep all its digits.
    const nlohmann::json full = {
        {"title", "  株式会社甲  "},       {"address", "〒650-0001 兵庫県神戸市中央区加納町1-1"},
        {"phoneNumber", " 078-111-1111 "}, {"website", " https://kou.example/ "},
        {"category", "運送会社"},          {"cid", 12345678901234567890ULL}};
    const Lead lead = place_to_lead(full, "運送 / 神戸市");
    EXPECT_EQ(lead.name, "株式会社甲");
    EXPECT_EQ(lead.post_code, "6500001");
    EXPECT_EQ(lead.prefecture, "兵庫県");
    EXPECT_EQ(lead.city, "神戸市中央区");
    EXPECT_EQ(lead.street, "加納町1-1");
    EXPECT_EQ(lead.official_url, "https://kou.example/");
    EXPECT_EQ(lead.phone_numbers, std::vector<std::string>{"078-111-1111"});
    EXPECT_EQ(lead.category, "運送会社");
    EXPECT_EQ(lead.place_id, "12345678901234567890");
    EXPECT_EQ(lead.source, "Googleマップ検索");
    EXPECT_EQ(lead.source_detail, "運送 / 神戸市");
    EXPECT_EQ(lead.corporate_number, "");
    EXPECT_EQ(lead.lead_key(), "place:12345678901234567890");

    // The first three are not objects at all, and the last has a wrong type in every field. None
    // of them may throw; they only give leads with empty fields.
    const nlohmann::json odd[] = {
        nullptr,
        "text",
        nlohmann::json::array({1, 2}),
        {{"title", 42}, {"address", {{"x", 1}}}, {"phoneNumber", true}, {"cid", nullptr}}};
    for (const auto& p : odd) {
        const Lead l = place_to_lead(p, "d");
        EXPECT_TRUE(l.phone_numbers.empty()) << p;
        EXPECT_EQ(l.place_id, "") << p;
        EXPECT_EQ(l.source, "Googleマップ検索") << p;
    }
    // A number is accepted as text, unlike the boolean telephone number and the null cid, which
    // count as empty.
    EXPECT_EQ(place_to_lead(odd[3], "d").name, "42");
}

TEST(SerperPlacesClient, IsBranch) {
    // No request is made here, so the address is never contacted. The empty config means the
    // default branch words are under test.
    const auto client = make_places_client("http://127.0.0.1:1", {});
    struct Case {
        const char* name;
        bool branch;
    };
    // Matching is by exact text, so the full-width "ＤＣ" is recognised only because it is a branch
    // word of its own, and lower-case "dc" is not recognised.
    const Case cases[] = {
        {"山田運送 神戸支店", true}, {"○○物流センター", true},    {"ABC DC", true},
        {"ＡＢＣ ＤＣ", true},       {"株式会社山田運送", false}, {"dc運輸", false}};
    for (const auto& c : cases) EXPECT_EQ(client.is_branch(c.name), c.branch) << c.name;
}

// Pages are asked for until a short page or pages_per_query; each call is followed by the pause.
TEST(SerperPlacesClient, PagingByQuery) {
    struct Case {
        std::vector<std::string> areas;
        int listed;  // places the service has for each query
        long long pages_per_query;
        std::vector<std::string> expected_calls;  // "query pN"
        std::size_t expected_leads;
    };
    // With exactly 10 listings the first page is full, so a second, empty one has to be fetched to
    // find the end; 9 listings need only one call. 25 listings need three pages, but a limit of 2
    // stops at 20. In the last case each area is a query of its own, and 3 + 3 listings give 6
    // leads.
    const Case cases[] = {
        {{}, 10, 3, {"運送 p1", "運送 p2"}, 10},
        {{}, 9, 3, {"運送 p1"}, 9},
        {{}, 25, 3, {"運送 p1", "運送 p2", "運送 p3"}, 25},
        {{}, 25, 2, {"運送 p1", "運送 p2"}, 20},
        {{"神戸市", "姫路市"}, 3, 2, {"神戸市 運送 p1", "姫路市 運送 p1"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected_calls.front());
        auto& fakes = fresh_fakes();
        fakes.set_config({{"serper", {{"places", {{"*", c.listed}}}}}});
        SleepRecorder sleeps;
        UsageTracker tracker;
        auto client = make_places_client(fakes.base_url(),
                                         {.keywords = {"運送"},
                                          .areas = c.areas,
                                          .pages_per_query = c.pages_per_query,
                                          .request_interval_seconds = 0.5},
                                         &tracker);
        EXPECT_EQ(client.fetch_leads().size(), c.expected_leads);

        std::vector<std::string> calls;
        for (const auto& request : fakes.requests("/places")) {
            const auto body = nlohmann::json::parse(request["body"].get<std::string>());
            // dump() writes the page number as plain digits, which gives the same "query pN" form
            // as the expected calls.
            calls.push_back(body["q"].get<std::string>() + " p" + body["page"].dump());
            EXPECT_EQ(body["gl"], "jp");
            EXPECT_EQ(body["hl"], "ja");
            EXPECT_EQ(request["method"], "POST");
        }
        EXPECT_EQ(calls, c.expected_calls);
        // There are as many pauses as calls, so the last call is followed by one too.
        EXPECT_EQ(sleeps.waits(), std::vector<double>(c.expected_calls.size(), 0.5));
        const auto records = tracker.records();
        // Has to stop the case on a mismatch, since records[0] is read next.
        ASSERT_EQ(records.size(), c.expected_calls.size());
        EXPECT_EQ(records[0].service, "serper");
        EXPECT_EQ(records[0].units, 1);
        EXPECT_EQ(records[0].detail, "マップ: " + c.expected_calls[0]);
    }
}

// Listings seen before (by map id, domain without "www." or first telephone digits) are taken
// once with their first detail; branches are dropped but still block what shares their keys;
// untitled listings are skipped without recording keys.
TEST(SerperPlacesClient, SeenKeysAndBranches) {
    const nlohmann::json first_query = nlohmann::json::array({
        place("甲社", 111, "https://www.kou.example/", "078-111-1111"),
        place("乙社", "222", "http://KOU.example/about"),  // same domain
        place("丙社", "333", "", "(078)111-1111"),         // same telephone digits
        place("丁物流センター", "444", "https://tei.example", "078-444-4444"),
        place("", "555", "https://untitled.example"),  // no title: keys not kept
        place("戊社", "666", "tei.example/recruit"),   // the branch's domain
        place("己社", "777", "https://untitled.example"),
    });
    // Comes from the second keyword, yet "甲社（再掲）" is dropped: known keys carry over from one query
    // to the next within a run. Its cid is a number here as well and matches as text.
    const nlohmann::json second_query = nlohmann::json::array({
        place("甲社（再掲）", 111), place("庚社", "888", "", "非公開"),
        place("辛社", "999", "", "非公開"),  // digitless numbers do not collide
    });
    struct Case {
        bool exclude_branches;
        std::vector<std::string> expected;
        const char* expected_summary;
    };
    // 戊社 is missing from both lists: it shares its domain with 丁物流センター, which blocks it whether
    // the branch itself is kept or excluded. 己社 appears in both, since the untitled listing left
    // no trace.
    const Case cases[] = {
        {true, {"甲社", "己社", "庚社", "辛社"}, "マップ検索: 4 件取得（支店等の除外 1 件）"},
        {false,
         {"甲社", "丁物流センター", "己社", "庚社", "辛社"},
         "マップ検索: 5 件取得（支店等の除外 0 件）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclude_branches);
        auto& fakes = fresh_fakes();
        // Queries are written area first, whereas the source detail checked below puts the keyword
        // first.
        fakes.set_config(
            {{"serper",
              {{"places", {{"神戸市 運送", first_query}, {"神戸市 倉庫", second_query}}}}}});
        SleepRecorder sleeps;
        LogCapture log(get_logger("places"));
        auto client =
            make_places_client(fakes.base_url(), {.keywords = {"運送", "倉庫"},
                                                  .areas = {"神戸市"},
                                                  .exclude_branches = c.exclude_branches});
        const auto leads = client.fetch_leads();
        EXPECT_EQ(names_of(leads), c.expected);
        ASSERT_FALSE(leads.empty());
        EXPECT_EQ(leads[0].source_detail, "運送 / 神戸市");
        // The last lead has to carry the second keyword, which shows that the detail follows the
        // query that found the listing.
        EXPECT_EQ(leads.back().source_detail, "倉庫 / 神戸市");
        EXPECT_EQ(log.messages().back(), c.expected_summary);
    }
}

// A call without a usable answer ends the run with what was collected; a body that is not JSON
// (or holds no list) only ends the paging of that query.
TEST(SerperPlacesClient, ReplyTrouble) {
    const nlohmann::json three = {
        {"places", {place("A社", "1"), place("B社", "2"), place("C社", "3")}}};
    const nlohmann::json other = {{"places", {place("D社", "4")}}, {"credits", 3}};
    // Far longer than what may be logged: the expected error line keeps only the first 200
    // characters.
    const std::string huge(1'000'000, 'x');
    struct Case {
        const char* name;
        nlohmann::json script;
        std::vector<std::string> expected;
        std::size_t expected_requests;
        std::string expected_error;  // an error line of the "places" logger; empty for none
    };
    // The request counts show what is retried. The 500 is tried three times, so 2 good calls + 3
    // failed ones make 5. The 403 is not repeated and ends the run at 1, leaving the other two
    // keywords unasked. In the last two cases all three queries are sent, because a body that
    // cannot be used counts as an empty page. List entries that are not objects have no name and
    // are skipped without an error line.
    const Case cases[] = {
        {"500 after the retries on the third query",
         {{{"path", "/places"}, {"json", three}},
          {{"path", "/places"}, {"json", other}},
          {{"path", "/places"}, {"status", 500}, {"body", huge}, {"repeat", 3}}},
         {"A社", "B社", "C社", "D社"},
         5,
         "Serperマップ検索 HTTP 500: " + huge.substr(0, 200)},
        {"403 on the first query",
         {{{"path", "/places"}, {"status", 403}, {"body", "{\"message\": \"Unauthorized.\"}"}}},
         {},
         1,
         "Serperマップ検索 HTTP 403: {\"message\": \"Unauthorized.\"}"},
        {"not JSON: the next query goes on",
         {{{"path", "/places"}, {"body", "<html>busy</html>"}},
          {{"path", "/places"}, {"json", other}},
          {{"path", "/places"}, {"json", three}}},
         {"D社", "A社", "B社", "C社"},
         3,
         "Serperマップ検索: JSON解析に失敗"},
        {"places of the wrong type or holding non-objects",
         {{{"path", "/places"}, {"json", {{"places", "none"}}}},
          {{"path", "/places"}, {"json", nlohmann::json::array()}},
          {{"path", "/places"}, {"json", {{"places", {1, nullptr, "x", place("E社", "5")}}}}}},
         {"E社"},
         3,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fakes = fresh_fakes();
        fakes.script(c.script);
        SleepRecorder sleeps;
        LogCapture log(get_logger("places"));
        // With one page per query, each keyword makes exactly one call apart from retries, so the
        // scripted replies line up with k1, k2 and k3.
        auto client = make_places_client(fakes.base_url(),
                                         {.keywords = {"k1", "k2", "k3"}, .pages_per_query = 1});
        EXPECT_EQ(names_of(client.fetch_leads()), c.expected);
        EXPECT_EQ(fakes.requests("/places").size(), c.expected_requests);
        std::vector<std::string> errors;
        for (const auto& line : log.lines()) {
            if (line.level == spdlog::level::err) errors.push_back(line.message);
        }
        // The whole list is compared, so a second error line would fail the case just like a
        // missing one.
        EXPECT_EQ(errors, c.expected_error.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.expected_error});
    }
}

TEST(SerperPlacesClient, CreditsBooked) {
    struct Case {
        nlohmann::json credits;
        double expected;
    };
    // Only a positive number is booked as it stands. Zero, a missing value, text such as "2" and a
    // negative number all count as 1, so a call is never booked as free.
    const Case cases[] = {{3, 3}, {0, 1}, {nullptr, 1}, {"2", 1}, {-4, 1}};
    for (const auto& c : cases) {
        auto& fakes = fresh_fakes();
        nlohmann::json body = {{"places", nlohmann::json::array()}};
        // A null case means the field is left out of the reply, not sent as null.
        if (!c.credits.is_null()) body["credits"] = c.credits;
        fakes.script({{"path", "/places"}, {"json", body}});
        SleepRecorder sleeps;
        UsageTracker tracker;
        auto client = make_places_client(fakes.base_url(), {.keywords = {"運送"}}, &tracker);
        client.fetch_leads();
        // The listing list is empty, yet one record is expected: usage depends on the reply, not
        // on what it contains.
        ASSERT_EQ(tracker.records().size(), 1u) << c.credits;
        EXPECT_EQ(tracker.records()[0].units, c.expected) << c.credits;
    }
}

TEST(SerperPlacesClient, NothingToDoOrNoConnection) {
    struct Case {
        const char* name;
        std::string key;
        std::vector<std::string> keywords;
        bool reachable;
        std::string expected_log;
    };
    // The first two cases stop before any search and log only their reason. In the third the first
    // call gets no response, which ends the run before the second keyword, but the summary is
    // still logged.
    const Case cases[] = {
        {"no key", "", {"運送"}, true, "SERPER_API_KEY が未設定のため、マップ検索を実行できません"},
        {"no keywords", kKey, {}, true, "places.keywords（業種キーワード）が未設定です"},
        {"no connection",
         kKey,
         {"運送", "倉庫"},
         false,
         "マップ検索: 0 件取得（支店等の除外 0 件）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fakes = fresh_fakes();
        SleepRecorder sleeps;
        LogCapture log(get_logger("places"));
        auto client = make_places_client(c.reachable ? fakes.base_url() : "http://127.0.0.1:1",
                                         {.keywords = c.keywords}, nullptr, c.key);
        EXPECT_TRUE(client.fetch_leads().empty());
        // This also holds without a connection, because that client is pointed at another address
        // than the fakes.
        EXPECT_TRUE(fakes.requests("/places").empty());
        // Exactly one line is expected, so search must not add one of its own to this logger when
        // no response arrives.
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.expected_log});
    }
}

}  // namespace
}  // namespace leadgen
