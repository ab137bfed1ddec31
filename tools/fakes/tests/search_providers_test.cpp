// The two search services that only the batch run uses: Brave Search and Google Custom Search.
#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

// Brave takes its key in a header, whereas Custom Search takes it in the query string.
const httplib::Headers kBraveToken = {{"X-Subscription-Token", "test-brave-key"},
                                      {"Accept", "application/json"}};
// Has no q, so tests append one with an ampersand, and the bare string serves as the case without
// a query.
const std::string kBrave = "/res/v1/web/search?country=JP&search_lang=jp";
// Key and engine id are built in, so cases with a bad or missing one spell out the whole target.
const std::string kCse = "/customsearch/v1?key=test-google-key&cx=test-cse-id&lr=lang_ja&gl=jp";

using SearchProvidersTest = DoubleTest;

TEST_F(SearchProvidersTest, BravePagesResultsWithHighlightedDescriptions) {
    // The star entry gives 25 results to queries that have no entry of their own. The second entry
    // gives its query an empty list.
    fakes_.set_config({{"brave", {{"web", {{"*", 25}, {"空振り", nlohmann::json::array()}}}}}});
    const auto first = get(kBrave + "&q=%E6%A0%AA&count=10&offset=1", kBraveToken);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto page = first.json();
    ASSERT_EQ(page["web"]["results"].size(), 10u);
    const auto& result = page["web"]["results"][0];
    EXPECT_FALSE(result.value("url", "").empty());
    EXPECT_FALSE(result.value("title", "").empty());
    EXPECT_NE(result.value("description", "").find("<strong>株</strong>"), std::string::npos);
    EXPECT_EQ(page["query"]["more_results_available"], true);

    // offset counts pages, not results: with 10 per page, offset 1 covers results 11 to 20 and
    // offset 2 the remaining 5. text_decorations=false also removes the strong tags checked above.
    const auto last = get(kBrave + "&q=x&count=10&offset=2&text_decorations=false", kBraveToken);
    ASSERT_EQ(last.json()["web"]["results"].size(), 5u);
    EXPECT_EQ(last.body.find("<strong>"), std::string::npos);
    EXPECT_EQ(last.json()["query"]["more_results_available"], false);

    EXPECT_FALSE(get(kBrave + "&q=%E7%A9%BA%E6%8C%AF%E3%82%8A", kBraveToken).json().contains("web"))
        << "no results, no web section";
}

TEST_F(SearchProvidersTest, BraveRefusesWith422) {
    // A bad token and a bad parameter share status 422, so only the code in the body tells them
    // apart.
    struct Case {
        const char* name;
        std::string target;
        httplib::Headers headers;
        const char* code;
    } const cases[] = {
        {"wrong token",
         kBrave + "&q=x",
         {{"X-Subscription-Token", "nope"}},
         "SUBSCRIPTION_TOKEN_INVALID"},
        {"no token", kBrave + "&q=x", {}, "SUBSCRIPTION_TOKEN_INVALID"},
        {"count above 20", kBrave + "&q=x&count=21", kBraveToken, "VALIDATION"},
        {"offset above 9", kBrave + "&q=x&offset=10", kBraveToken, "VALIDATION"},
        {"no query", kBrave, kBraveToken, "VALIDATION"},
    };
    for (const auto& c : cases) {
        const auto reply = get(c.target, c.headers);
        EXPECT_EQ(reply.status, 422) << c.name;
        EXPECT_EQ(reply.json()["type"], "ErrorResponse") << c.name;
        EXPECT_EQ(reply.json()["error"]["code"], c.code) << c.name;
    }
}

TEST_F(SearchProvidersTest, CustomSearchPagesByStartIndex) {
    fakes_.set_config({{"google_cse", {{"items", {{"株式会社テスト 大阪", 15}}}}}});
    // Decodes to the configured query, with %20 as its space. A query without an entry, like
    // "other" below, gets no results.
    const std::string query =
        "&q=%E6%A0%AA%E5%BC%8F%E4%BC%9A%E7%A4%BE%E3%83%86%E3%82%B9%E3%83%88%20"
        "%E5%A4%A7%E9%98%AA";
    const auto first = get(kCse + query + "&num=10").json();
    ASSERT_EQ(first["items"].size(), 10u);
    for (const char* field : {"link", "title", "snippet"}) {
        EXPECT_FALSE(first["items"][0].value(field, "").empty()) << field;
    }
    // The total is sent as a string, unlike startIndex, which is a number.
    EXPECT_EQ(first["searchInformation"]["totalResults"], "15");
    // start counts results from 1, so after 10 items the next page begins at 11. That page holds
    // items 11 to 15 and names no further page.
    EXPECT_EQ(first["queries"]["nextPage"][0]["startIndex"], 11);

    const auto second = get(kCse + query + "&num=10&start=11").json();
    EXPECT_EQ(second["items"].size(), 5u);
    EXPECT_FALSE(second["queries"].contains("nextPage"));
    EXPECT_FALSE(get(kCse + "&q=other").json().contains("items")) << "no results, no items";
}

TEST_F(SearchProvidersTest, CustomSearchRefusesLikeGoogleApis) {
    // A missing key gives 403 but a wrong one 400. Ten results from 92 would reach 101, past the
    // limit of 100, while a start of 91 would end exactly on it.
    struct Case {
        const char* name;
        std::string target;
        int status;
    } const cases[] = {
        {"no key", "/customsearch/v1?cx=test-cse-id&q=x", 403},
        {"wrong key", "/customsearch/v1?key=nope&cx=test-cse-id&q=x", 400},
        {"wrong engine", "/customsearch/v1?key=test-google-key&cx=nope&q=x", 400},
        {"num above 10", kCse + "&q=x&num=11", 400},
        {"past the 100th result", kCse + "&q=x&num=10&start=92", 400},
    };
    for (const auto& c : cases) {
        const auto reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.name;
        // The numeric code in the body repeats the HTTP status.
        EXPECT_EQ(reply.json()["error"]["code"], c.status) << c.name;
    }
    // A wrong key shares status 400 with bad parameters, so the reason is what identifies it.
    EXPECT_EQ(
        get("/customsearch/v1?key=nope&cx=test-cse-id&q=x").json()["error"]["details"][0]["reason"],
        "API_KEY_INVALID");
}

}  // namespace
}  // namespace fakes::testing
