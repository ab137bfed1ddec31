/*
 * Runs enrich_lead against a fake search service and fixture sites and checks which fields of the
 * lead change on each path. Most tests choose a site with search_finds, then call enrich, which
 * builds a new finder and scraper each time, and compare the lead with what the site holds. The
 * fake's request log shows whether a search or a page fetch took place. The area test is also
 * checked on its own with a table of addresses and texts.
 */
#include "leadgen/enrich/enrich_lead.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../testing/search_services.hpp"
#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/search/serper_provider.hpp"
#include "testing/log_capture.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using kovanta::testing::ScopedEnv;
using testing::SleepRecorder;
using Strings = std::vector<std::string>;

// The city carries its ward. The area test cuts it to 神戸市, while the search query and the mismatch
// message use it whole.
Lead kobe_lead() {
    Lead lead;
    lead.name = "株式会社テスト商事";
    lead.prefecture = "兵庫県";
    lead.city = "神戸市中央区";
    return lead;
}

class EnrichLead : public ::testing::Test {
  protected:
    // env_ is constructed before this body runs, and the search addresses are set in it before any
    // test creates a finder.
    EnrichLead() : fakes_(fresh_fakes()) {
        testing::point_search_services_at(env_, fakes_.base_url());
    }

    // Every search answers with the top page of fixture site `site`.
    void search_finds(const std::string& site) {
        const nlohmann::json hit = {
            {"link", fakes_.site_url(site) + "/"}, {"title", "テスト商事 | 公式"}, {"snippet", ""}};
        fakes_.set_config({{"serper", {{"search", {{"*", {hit}}}}}}});
    }

    OfficialUrlFinder finder(SearchConfig config = {}) {
        return OfficialUrlFinder(
            std::make_unique<SerperProvider>(create_session(kApiUserAgent), "test-serper-key", 5),
            std::move(config));
    }

    void enrich(Lead& lead, ScraperConfig scraper_config = {}) {
        auto url_finder = finder();
        WebScraper scraper(std::move(scraper_config));
        enrich_lead(lead, url_finder, scraper);
    }

    fakes::FakesProcess& fakes_;
    ScopedEnv env_;
    SleepRecorder sleeps_;
};

TEST_F(EnrichLead, SearchedSiteInTheLeadsAreaIsCopiedIntoTheLead) {
    search_finds("enrich-kobe");
    Lead lead = kobe_lead();
    lead.phone_numbers = {"(078)123-4567"};  // the listing's form of a number the site shows too

    enrich(lead);

    const std::string site = fakes_.site_url("enrich-kobe") + "/";
    EXPECT_EQ(lead.enrichment_status, "ok");
    EXPECT_EQ(lead.official_url, site);
    EXPECT_EQ(lead.search_title, "テスト商事 | 公式");
    EXPECT_EQ(lead.search_score, 4);
    EXPECT_EQ(lead.site_title, "テスト商事株式会社 | 神戸の専門商社");
    EXPECT_EQ(lead.site_description, "産業資材の専門商社です。");
    EXPECT_NE(lead.site_excerpt.find("波止場町"), std::string::npos);
    // Numbers are compared by their digits: the site's form of 0781234567 is a duplicate, so the
    // listing's form stays and only 078-123-9999 is appended.
    EXPECT_EQ(lead.phone_numbers, (Strings{"(078)123-4567", "078-123-9999"}));
    EXPECT_EQ(lead.fax_numbers, Strings{"078-123-4568"});
    EXPECT_EQ(lead.emails, Strings{"info@kobe-test-shoji.co.jp"});
    EXPECT_EQ(lead.email_pages, Strings{site});
    EXPECT_FALSE(lead.sales_refusal.empty());
    EXPECT_TRUE(lead.errors.empty());
    const auto search = fakes_.requests("/search");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(search[0]["body"].get<std::string>())["q"],
              "株式会社テスト商事 兵庫県神戸市中央区");
}

TEST_F(EnrichLead, SearchedSiteNamingAnotherAreaIsDropped) {
    search_finds("enrich-osaka");
    Lead lead = kobe_lead();
    lead.phone_numbers = {"078-123-4567"};
    LogCapture log(get_logger("enrich"));

    enrich(lead);

    const std::string site = fakes_.site_url("enrich-osaka") + "/";
    EXPECT_EQ(lead.enrichment_status, "url_mismatch");
    EXPECT_EQ(lead.official_url, "");
    // The search title and score are written to the lead before the page is fetched, so they
    // outlast the rejection. The URL is cleared and copy_scrape is never reached, which leaves the
    // site fields empty and the phone list as it was.
    EXPECT_EQ(lead.search_title, "テスト商事 | 公式");
    EXPECT_EQ(lead.search_score, 4);
    EXPECT_EQ(lead.site_title, "");
    EXPECT_TRUE(lead.emails.empty());
    EXPECT_EQ(lead.phone_numbers, Strings{"078-123-4567"});
    EXPECT_EQ(lead.errors, Strings{"検索で見つかったサイト（" + site +
                                   "）に所在地「兵庫県神戸市中央区」の記載がないため不採用"});
    EXPECT_EQ(log.messages(),
              Strings{"所在地が一致しないため公式URLを不採用: 株式会社テスト商事 → " + site});
}

TEST_F(EnrichLead, LeadWithoutPrefectureOrCityAcceptsAnySearchedSite) {
    search_finds("enrich-osaka");
    Lead lead;
    lead.name = "テスト商事";
    // The street is not used by the area test. With prefecture and city empty there is nothing to
    // compare, so the Osaka site passes.
    lead.street = "神戸のどこか";

    enrich(lead);

    EXPECT_EQ(lead.enrichment_status, "ok");
    EXPECT_EQ(lead.official_url, fakes_.site_url("enrich-osaka") + "/");
    EXPECT_EQ(lead.emails, Strings{"sales@osaka-test-shoji.co.jp"});
}

// Only title and excerpt count: an address beyond the page's share of the excerpt, or only in
// the description, is not seen.
TEST_F(EnrichLead, AreaMustAppearInTitleOrExcerpt) {
    const struct {
        long long excerpt_chars;
        const char* expected_status;
    } cases[] = {{200, "url_mismatch"}, {2000, "ok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.excerpt_chars);
        // The fake is shared by the loop's rounds, so each round resets it and then sets its own
        // search answer.
        fakes_.reset();
        search_finds("enrich-far");
        Lead lead = kobe_lead();
        ScraperConfig config;
        config.excerpt_chars = c.excerpt_chars;

        enrich(lead, config);

        EXPECT_EQ(lead.enrichment_status, c.expected_status);
    }
}

// A searched site that cannot be read keeps the searched URL; no area test is possible.
TEST_F(EnrichLead, SearchedSiteThatCannotBeReadKeepsItsUrl) {
    // The area is tested only when the status is "ok", so these leads go straight to copy_scrape.
    // A robots block adds no error, a failed fetch does.
    const struct {
        const char* site;
        const char* expected_status;
        Strings expected_errors;
    } cases[] = {
        {"enrich-robots", "blocked_by_robots", {}},
        {"enrich-missing", "fetch_failed", {"トップページの取得に失敗"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        fakes_.reset();
        search_finds(c.site);
        Lead lead = kobe_lead();

        enrich(lead);

        EXPECT_EQ(lead.enrichment_status, c.expected_status);
        EXPECT_EQ(lead.official_url, fakes_.site_url(c.site) + "/");
        EXPECT_EQ(lead.search_score, 4);
        EXPECT_EQ(lead.errors, c.expected_errors);
    }
}

TEST_F(EnrichLead, SiteGivenBySourceIsNeitherSearchedNorAreaTested) {
    Lead lead = kobe_lead();
    // An Osaka page for a Kobe lead would fail the area test, so the status "ok" below shows that
    // it was skipped.
    lead.official_url = fakes_.site_url("enrich-osaka") + "/old.html";

    enrich(lead);

    EXPECT_EQ(lead.enrichment_status, "ok");
    EXPECT_EQ(lead.official_url, fakes_.site_url("enrich-osaka") + "/");  // after the redirect
    // Stays 0 because only the search path writes a score.
    EXPECT_EQ(lead.search_score, 0);
    EXPECT_EQ(lead.phone_numbers, Strings{"06-6123-4567"});
    EXPECT_TRUE(fakes_.requests("/search").empty());
}

TEST_F(EnrichLead, NoSearchNoPageWhenTheFinderIsOffOrFindsNothing) {
    fakes_.set_config({{"serper", {{"search", {{"*", nlohmann::json::array()}}}}}});
    {
        Lead lead = kobe_lead();
        enrich(lead);
        // The finder is available but returns no hit, so enrich_lead stops before the scraper.
        EXPECT_EQ(lead.enrichment_status, "no_url");
        EXPECT_EQ(lead.official_url, "");
        EXPECT_EQ(fakes_.requests().size(), 1u);  // the search, no page
    }
    // Clears the request log, which still holds the search made above; the last check needs it
    // empty.
    fakes_.reset();
    {
        SearchConfig disabled;
        disabled.enabled = false;
        auto off = finder(disabled);
        WebScraper scraper(ScraperConfig{});
        Lead lead = kobe_lead();
        // Called directly because enrich builds its finder from the default config.
        enrich_lead(lead, off, scraper);
        EXPECT_EQ(lead.enrichment_status, "search_unavailable");
        EXPECT_TRUE(lead.errors.empty());
        EXPECT_TRUE(fakes_.requests().empty());
    }
}

// Either the prefecture or the municipality in the text is enough. The city is cut after the first
// 市, 町 or 村 that is not its first character: 四日市市 becomes 四日市, which 四日市港 contains, while 町田市
// stays whole since its 町 is skipped. A name without such an ending, such as 千代田区, is searched for
// in full.
TEST(SiteMatchesArea, PrefectureOrMunicipalityInNormalisedText) {
    const struct {
        const char* prefecture;
        const char* city;
        const char* text;
        bool expected;
    } cases[] = {
        {"兵庫県", "神戸市中央区", "神戸市の会社です", true},
        {"兵庫県", "神戸市中央区", "兵庫県内に3拠点", true},
        {"兵庫県", "神戸市中央区", "大阪府大阪市", false},
        {"", "大阪市北区", "大阪市西区にも", true},  // ward dropped: 大阪市
        {"", "千代田区", "東京都千代田区", true},    // a Tokyo ward stays whole
        {"", "千代田区", "千代田線沿い", false},
        {"", "虻田郡ニセコ町", "ニセコ町", false},          // the whole district town
        {"", "虻田郡ニセコ町", "北海道虻田郡ﾆｾｺ町", true},  // half-width kana normalised
        {"", "町田市", "町内会のお知らせ", false},  // 「町」 alone is too short to end the name
        {"", "四日市市", "四日市港", true},
        {"", "", "どこでもない", true},  // nothing to test
    };
    for (const auto& c : cases) {
        Lead lead;
        lead.prefecture = c.prefecture;
        lead.city = c.city;
        EXPECT_EQ(site_matches_area(lead, c.text), c.expected)
            << c.prefecture << " " << c.city << " in " << c.text;
    }
}

}  // namespace
}  // namespace leadgen
