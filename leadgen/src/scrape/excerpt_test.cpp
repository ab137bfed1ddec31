#include "leadgen/scrape/excerpt.hpp"

#include <gtest/gtest.h>

#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

TEST(BuildExcerpt, BlocksWithDecodedPathsAndNormalisedText) {
    const PageTexts pages = {
        {"http://a.localhost:8080", "ＴＥＬ ０７８ー１２３ー４５６７"},
        {"http://a.localhost:8080/%E4%BC%9A%E7%A4%BE/?x=1#top", "会社概要"},
    };
    EXPECT_EQ(build_excerpt(pages, 2000),
              "[ページ: /]\nTEL 078-123-4567\n\n[ページ: /会社/]\n会社概要");
    EXPECT_EQ(build_excerpt({}, 2000), "");
}

std::string block(const std::string& path, const std::string& text, std::size_t share) {
    return "[ページ: " + path + "]\n" + utf8_prefix(text, share);
}

TEST(BuildExcerpt, EqualSharesThenTheFinalCut) {
    const std::string x(3000, 'x');
    std::string kana;
    for (int i = 0; i < 1000; ++i) kana += "あ";
    const struct {
        PageTexts pages;
        long long limit;
        std::string uncut;
    } cases[] = {
        // Three pages under 2000: 666 characters each, then the whole is cut to 2000.
        {{{"http://a.localhost/", x}, {"http://a.localhost/b", x}, {"http://a.localhost/c", x}},
         2000,
         block("/", x, 666) + "\n\n" + block("/b", x, 666) + "\n\n" + block("/c", x, 666)},
        // A share never falls below 200.
        {{{"http://a.localhost/", x}, {"http://a.localhost/b", x}},
         300,
         block("/", x, 200) + "\n\n" + block("/b", x, 200)},
        // Characters, not bytes.
        {{{"http://a.localhost/", kana}}, 500, block("/", kana, 500)},
    };
    for (const auto& c : cases) {
        const std::string excerpt = build_excerpt(c.pages, c.limit);
        EXPECT_EQ(excerpt, utf8_prefix(c.uncut, static_cast<std::size_t>(c.limit))) << c.limit;
        EXPECT_EQ(utf8_length(excerpt), static_cast<std::size_t>(c.limit)) << c.limit;
    }
}

}  // namespace
}  // namespace leadgen
