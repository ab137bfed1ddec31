#include "leadgen/search/hit_scoring.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leadgen {
namespace {

TEST(HitScoring, ScoresEachSignalOnce) {
    const struct {
        const char* name;
        const char* area;
        const char* url;
        const char* title;
        const char* snippet;
        int expected;
    } cases[] = {
        // Name in the title, ".jp" top page, snippet silent: 3 + 1 + 1.
        {"株式会社テスト商事", "兵庫県神戸市", "https://www.test-shoji.co.jp/", "テスト商事 | 公式",
         "お知らせ一覧", 5},
        {"株式会社テスト商事", "兵庫県神戸市", "https://www.test-shoji.com/", "テスト商事 | 公式",
         "お知らせ一覧", 4},
        {"株式会社テスト商事", "兵庫県神戸市", "https://test-shoji.co.jp/index.html", "テスト商事",
         "兵庫県神戸市のテスト商事です", 7},
        // Blanks of either kind in title and snippet do not hide the name.
        {"テスト商事", "", "https://x.com/a", "テスト 商事", "テスト　商事", 4},
        // A name that is only a legal form has no core and earns nothing.
        {"株式会社", "", "https://x.com/a", "株式会社のご案内", "株式会社", 0},
        // An empty area hint earns nothing, although "" occurs everywhere.
        {"無関係", "", "https://x.com/a", "", "何か", 0},
        {"無関係", "大阪府", "https://x.com/a", "", "兵庫県の会社", 0},
        {"無関係", "大阪府", "https://x.com/a", "", "大阪 府の会社", 1},
        // Host in capitals still ends in ".jp"; a ".jp" label inside the host does not count.
        {"無関係", "", "https://WWW.EXAMPLE.JP/about", "", "", 1},
        {"無関係", "", "https://example.jp.evil.com/about", "", "", 0},
        // Top-page paths; the query does not matter.
        {"無関係", "", "https://x.com", "", "", 1},
        {"無関係", "", "https://x.com/INDEX.PHP", "", "", 1},
        {"無関係", "", "https://x.com/index.html?utm=1#top", "", "", 1},
        {"無関係", "", "https://x.com/index.htm", "", "", 0},
        {"無関係", "", "https://x.com/?page=about", "", "", 1},
        {"無関係", "", "not a url", "", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(score_hit(c.name, c.area, c.url, c.title, c.snippet), c.expected)
            << c.name << " | " << c.area << " | " << c.url << " | " << c.title << " | "
            << c.snippet;
    }
}

TEST(HitScoring, CoreNameDropsLegalFormsAndBlanks) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"株式会社 テスト商事", "テスト商事"},
        {"テスト商事株式会社", "テスト商事"},
        {"(株)テスト", "テスト"},
        {"（株）テスト", "テスト"},
        {"テスト㈱", "テスト"},
        {"㈲テスト (有)", "テスト"},
        {"一般社団法人　日本 テスト協会", "日本テスト協会"},
        {"特定非営利活動法人テスト", "テスト"},
        {"株式会社", ""},
        {"\tテスト 合同会社\n", "テスト"},
    };
    for (const auto& c : cases) EXPECT_EQ(core_company_name(c.name), c.expected) << c.name;
}

TEST(HitScoring, ExcludedDomainsCoverSubdomainsButNotLookAlikes) {
    const std::vector<std::string> excluded{"example.com", "townpage.jp", "Mixed.com"};
    const struct {
        const char* url;
        bool expected;
    } cases[] = {
        {"https://example.com/x", true},
        {"https://www.example.com/", true},
        {"http://a.b.example.com:8080/x", true},
        {"https://EXAMPLE.COM/", true},
        {"https://itp.townpage.jp/shop/1", true},
        {"https://notexample.com/", false},
        {"https://example.com.evil.jp/", false},
        {"https://example.co/", false},
        // Entries are compared as stored, hosts lower-cased.
        {"https://mixed.com/", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_excluded(c.url, excluded), c.expected) << c.url;

    EXPECT_FALSE(is_excluded("https://example.com/", {}));
    EXPECT_TRUE(is_excluded("not a url", {""}));
    EXPECT_FALSE(is_excluded("https://example.com/", {""}));
}

}  // namespace
}  // namespace leadgen
