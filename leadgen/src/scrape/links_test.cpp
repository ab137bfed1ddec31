/*
 * Feeds candidate_links small sets of links and compares the returned URLs, order included. The
 * cases cover the order of groups, ranking inside a group, matching on decoded addresses, repeated
 * URLs, skipped targets and the page limit. Each case parses its own page and uses the same base
 * URL.
 */
#include "leadgen/scrape/links.hpp"

#include <gtest/gtest.h>

#include "leadgen/scrape/html_document.hpp"

namespace leadgen {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kBase = "http://www.a.localhost:8080/";

TEST(CandidateLinks, ChoiceAndOrder) {
    const struct {
        const char* name;
        // Placed in the body as written, so the order here is the first-seen order that settles
        // ties between equal ranks.
        const char* links;
        // Includes the base page: with 2, the company link takes the one free place and the
        // contact link is dropped.
        long long max_pages;
        // The full list in order. In the case with /x/ and /y/, /x/ is reached first through
        // "profile" and again through "company"; it stays one entry with the better of the two
        // ranks and comes before /y/.
        Strings expected;
    } cases[] = {
        {"company, then contact; recruiting matches no list",
         "<a href='/contact/'>お問い合わせ</a><a href='/recruit/'>採用情報</a>"
         "<a href='/company/'>会社概要</a>",
         3,
         {"http://www.a.localhost:8080/company/", "http://www.a.localhost:8080/contact/"}},
        {"best of each group first: company, business, contact, access; then the rest",
         "<a href='/map/'>地図</a><a href='/about/'>私たちについて</a>"
         "<a href='/inquiry/'>資料請求</a><a href='/company/'>会社概要</a>"
         "<a href='/service/'>サービス</a><a href='/contact/'>お問い合わせ</a>"
         "<a href='/access/'>アクセス</a>",
         10,
         {"http://www.a.localhost:8080/company/", "http://www.a.localhost:8080/service/",
          "http://www.a.localhost:8080/contact/", "http://www.a.localhost:8080/access/",
          "http://www.a.localhost:8080/about/", "http://www.a.localhost:8080/inquiry/",
          "http://www.a.localhost:8080/map/"}},
        {"a link naming contact and company joins the contact group only",
         "<a href='/info/'>お問い合わせ・会社概要</a><a href='/profile/'>profile</a>",
         10,
         {"http://www.a.localhost:8080/profile/", "http://www.a.localhost:8080/info/"}},
        {"the decoded href counts, in any letter case",
         "<a href='/%E4%BC%9A%E7%A4%BE%E6%A6%82%E8%A6%81/'>→</a><a href='/Contact.html'>→</a>",
         10,
         {"http://www.a.localhost:8080/%E4%BC%9A%E7%A4%BE%E6%A6%82%E8%A6%81/",
          "http://www.a.localhost:8080/Contact.html"}},
        {"a URL reached twice keeps its best rank and first place",
         "<a href='/x/'>profile</a><a href='/y/'>about</a><a href='/x/#top'>company</a>",
         10,
         {"http://www.a.localhost:8080/x/", "http://www.a.localhost:8080/y/"}},
        {"same site with or without www; other hosts, schemes and files are skipped",
         "<a href='http://a.localhost:8080/company/'>会社概要</a>"
         "<a href='http://shop.a.localhost:8080/company/'>会社概要</a>"
         "<a href='https://other.localhost/contact/'>お問い合わせ</a>"
         "<a href='ftp://www.a.localhost/company/'>company</a>"
         "<a href='/company/profile.PDF'>会社案内PDF</a><a href='/map.jpg'>map</a>"
         "<a href='mailto:info@a.jp'>contact</a><a href='tel:0781234567'>contact</a>"
         "<a href='javascript:void(0)'>contact</a><a href='#contact'>contact</a>"
         "<a href=' / '>company</a><a href='/'>company</a><a>company</a>",
         10,
         {"http://a.localhost:8080/company/"}},
        {"query kept, fragment dropped",
         "<a href='/index.php?page=company#main'>会社概要</a>",
         10,
         {"http://www.a.localhost:8080/index.php?page=company"}},
        {"limited to max_pages - 1",
         "<a href='/company/'>会社概要</a><a href='/contact/'>お問い合わせ</a>",
         2,
         {"http://www.a.localhost:8080/company/"}},
        {"none when max_pages is 1", "<a href='/company/'>会社概要</a>", 1, {}},
    };
    for (const auto& c : cases) {
        const auto page =
            HtmlDocument::parse(std::string("<html><body>") + c.links + "</body></html>");
        // Comparing whole lists also catches extra or repeated URLs.
        EXPECT_EQ(candidate_links(page, kBase, c.max_pages), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace leadgen
