/*
 * Drives the fake Serper endpoints through the `DoubleTest` fixture and checks paging, credit
 * charges, key checks and error replies. Tests seed the fake through `fakes_`, send requests with
 * the key in `kSerperKey`, then compare the JSON that comes back. Credit checks read the balance
 * from `/account` between calls, so the order of requests within a test matters.
 */
#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

const httplib::Headers kSerperKey = {{"X-API-KEY", "test-serper-key"}};

class SerperTest : public DoubleTest {
  protected:
    Reply places(const std::string& query, int page) {
        return post_json("/places", {{"q", query}, {"gl", "jp"}, {"hl", "ja"}, {"page", page}},
                         kSerperKey);
    }
    // A reply without a `balance` field yields -1, which cannot be mistaken for an exhausted
    // balance of 0. The `LL` suffix makes `value` return a `long long`.
    long long balance() { return get("/account", kSerperKey).json().value("balance", -1LL); }
};

TEST_F(SerperTest, PlacesComePageByPageWithTheListingFields) {
    // A number as the fixture asks for that many generated listings: 15 gives 10 on page 1, 5 on
    // page 2 and none on page 3.
    fakes_.set_config({{"serper", {{"places", {{"大阪 物流", 15}}}}}});

    const auto first = places("大阪 物流", 1);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto page1 = first.json();
    ASSERT_EQ(page1["places"].size(), 10u);
    EXPECT_EQ(page1["credits"], 1);
    EXPECT_EQ(page1["searchParameters"]["q"], "大阪 物流");
    for (const auto& place : page1["places"]) {
        // Defaulting to "" makes a missing field fail the same check as an empty one.
        for (const char* field : {"title", "address", "phoneNumber", "website", "category"}) {
            EXPECT_FALSE(place.value(field, "").empty()) << field << " in " << place;
        }
        EXPECT_TRUE(place["cid"].is_string()) << place;
    }
    EXPECT_EQ(places("大阪 物流", 1).json()["places"], page1["places"]) << "not deterministic";

    const auto page2 = places("大阪 物流", 2).json();
    ASSERT_EQ(page2["places"].size(), 5u);
    // Positions run on across pages, so page 2 starts at 10 + 1.
    EXPECT_EQ(page2["places"][0]["position"], 11);
    EXPECT_NE(page2["places"][0]["website"], page1["places"][0]["website"]);
    EXPECT_TRUE(places("大阪 物流", 3).json()["places"].empty());
    EXPECT_TRUE(places("名古屋 物流", 1).json()["places"].empty()) << "no fixture, no listings";
}

TEST_F(SerperTest, SearchAndNewsTakeNumAndPage) {
    const nlohmann::json organic = {
        {{"title", "A社"}, {"link", "http://a.localhost/"}, {"snippet", "a"}},
        {{"title", "B社"}, {"link", "http://b.localhost/"}, {"snippet", "b"}},
        {{"title", "C社"}, {"link", "http://c.localhost/"}, {"snippet", "c"}}};
    // A fixture can be an explicit array, returned as written, or a count. The query "A社 大阪" has
    // no entry of its own and is answered by "*".
    fakes_.set_config({{"serper", {{"search", {{"*", organic}}}, {"news", {{"本社移転", 25}}}}}});

    const auto search = post_json("/search", {{"q", "A社 大阪"}, {"num", 2}}, kSerperKey).json();
    EXPECT_EQ(search["organic"], nlohmann::json({organic[0], organic[1]}));
    EXPECT_EQ(search["credits"], 1);

    const nlohmann::json news_request = {
        {"q", "本社移転"}, {"gl", "jp"}, {"hl", "ja"}, {"tbs", "qdr:w"}, {"num", 20}};
    const auto news = post_json("/news", news_request, kSerperKey).json();
    ASSERT_EQ(news["news"].size(), 20u);
    EXPECT_EQ(news["credits"], 2) << "more than 10 results cost two credits";
    EXPECT_EQ(news["searchParameters"]["tbs"], "qdr:w");
    for (const char* field : {"title", "snippet", "link", "source", "date"}) {
        EXPECT_FALSE(news["news"][0].value(field, "").empty()) << field;
    }
    // Only `page` changes. With `num` still 20, page 2 skips the first 20 of 25 items and leaves
    // 5.
    auto second = news_request;
    second["page"] = 2;
    EXPECT_EQ(post_json("/news", second, kSerperKey).json()["news"].size(), 5u);
}

TEST_F(SerperTest, AnyOtherKeyIsRefusedOnEveryPath) {
    const httplib::Headers wrong = {{"X-API-KEY", "wrong"}};
    const nlohmann::json unauthorized = {{"message", "Unauthorized."}, {"statusCode", 403}};
    for (const char* path : {"/search", "/places", "/news"}) {
        EXPECT_EQ(post_json(path, {{"q", "x"}}, wrong).json(), unauthorized) << path;
        EXPECT_EQ(post_json(path, {{"q", "x"}}).status, 403) << path << " without key";
    }
    EXPECT_EQ(get("/account", wrong).status, 403);

    fakes_.set_config({{"serper", {{"api_key", "k2"}}}});
    EXPECT_EQ(get("/account", {{"X-API-KEY", "k2"}}).status, 200);
}

TEST_F(SerperTest, CreditsRunOutWithA400ThatSaysSo) {
    // From 3 credits, the 20-result search takes 2 and leaves 1. The 20-result news request needs
    // 2 and is refused without a charge, so the last credit still buys one page of places.
    fakes_.set_config({{"serper", {{"balance", 3}}}});
    EXPECT_EQ(balance(), 3);
    EXPECT_EQ(post_json("/search", {{"q", "x"}, {"num", 20}}, kSerperKey).status, 200);
    EXPECT_EQ(balance(), 1);

    const auto refused = post_json("/news", {{"q", "x"}, {"num", 20}}, kSerperKey);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json(),
              nlohmann::json({{"message", "Not enough credits"}, {"statusCode", 400}}));
    EXPECT_EQ(places("x", 1).status, 200) << "one credit still pays for a page of listings";
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(places("x", 1).status, 400);

    // Resetting drops the configured balance and brings back the default of 2500.
    fakes_.reset();
    EXPECT_EQ(balance(), 2500);
}

// A refused request must not read as "credits used up" to a caller that looks for that word.
TEST_F(SerperTest, MalformedRequestsAre400WithoutMentioningCredits) {
    struct Case {
        const char* name;
        std::string body;
    } const cases[] = {
        {"not JSON", "q=x"},
        {"no query", R"({"gl": "jp"})"},
        {"page 0", R"({"q": "x", "page": 0})"},
        {"num 0", R"({"q": "x", "num": 0})"},
    };
    for (const auto& c : cases) {
        // Bodies go out as raw text because "q=x" is not JSON and could not be built as a JSON
        // value.
        const auto reply = post("/search", c.body, "application/json", kSerperKey);
        EXPECT_EQ(reply.status, 400) << c.name;
        EXPECT_EQ(reply.body.find("credit"), std::string::npos) << c.name << ": " << reply.body;
    }
    EXPECT_EQ(balance(), 2500) << "a refused request costs nothing";
}

TEST_F(SerperTest, ScriptedAnswersComeFirstAndEveryRequestIsRecorded) {
    // The scripted answer serves one request only; the second call gets the normal reply. Both are
    // recorded, including the one answered with 500.
    fakes_.script({{"path", "/places"}, {"status", 500}, {"body", "boom"}});
    EXPECT_EQ(places("x", 1).status, 500);
    EXPECT_EQ(places("x", 1).status, 200);

    const auto recorded = fakes_.requests("/places");
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1]["headers"]["X-API-KEY"], "test-serper-key");
    // The body is recorded as text, so it has to be parsed before `page` can be read.
    EXPECT_EQ(nlohmann::json::parse(recorded[1]["body"].get<std::string>())["page"], 1);
}

}  // namespace
}  // namespace fakes::testing
