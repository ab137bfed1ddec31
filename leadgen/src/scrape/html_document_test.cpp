/*
 * Checks parsing and text collection on small pages, damaged markup and extreme nesting, plus
 * trimming of Unicode blanks.
 */
#include "leadgen/scrape/html_document.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(HtmlDocument, PageTextLeavesOutHiddenPartsAndCollapsesWhiteSpace) {
    const auto page = HtmlDocument::parse(
        "<html><head><title> 会社\n概要 </title><style>p{color:red}</style>"
        "<script>var tel='078-000-0000';</script></head><body>"
        "<p>\n  大和精機\u3000株式会社\u00a0 </p><!-- 078-999-9999 -->"
        "<noscript>有効にしてください</noscript><svg><text>図</text></svg>"
        "<iframe>枠</iframe><p>TEL&nbsp;078&#8209;123&amp;4567</p>"
        "<div>a<b>b</b>c</div></body></html>");
    // The number in the comment and the text of hidden elements are absent. The non-breaking
    // hyphen U+2011 stays, since collecting text does not unify dashes.
    EXPECT_EQ(document_text(page, true), "会社 概要 大和精機 株式会社 TEL 078‑123&4567 a b c");
    EXPECT_EQ(raw_text(*page.first("title")), " 会社\n概要 ");
    // With skip_hidden off, script content is part of the text.
    EXPECT_NE(document_text(page, false).find("078-000-0000"), std::string::npos);
}

TEST(HtmlDocument, BrokenMarkupStillParses) {
    const char* pages[] = {
        "<p>unclosed <b>bold <a href='/x'>link",
        "<html><body><table><tr><td>cell</table></div></span>text",
        "plain text without tags",
        "<<<>>>&&&",
        "\xE3\x81\x82\xFF\xFE broken bytes",
    };
    for (const char* html : pages) {
        EXPECT_NO_THROW(HtmlDocument::parse(html)) << html;
    }
    // The temporary document lives until the end of this full expression, so the element from
    // first() is still valid while attribute() copies the value.
    EXPECT_EQ(attribute(*HtmlDocument::parse(pages[0]).first("a"), "href"), "/x");
    // Empty input gives no tree, which parse() reports as an exception.
    EXPECT_THROW(HtmlDocument::parse(""), HtmlParseError);
}

// A hostile page nested far below the parser's depth limit still gives a document.
TEST(HtmlDocument, HostileNestingParses) {
    std::string html = "<html><body>";
    for (int i = 0; i < 100'000; ++i) html += "<div><span>";
    html += "TEL 078-123-4567";
    const auto page = HtmlDocument::parse(html);
    EXPECT_EQ(document_text(page, true), "");  // libxml2 stops reading at its depth limit
}

TEST(HtmlDocument, TrimSpaceKnowsUnicodeBlanks) {
    EXPECT_EQ(trim_space("\u3000\u00a0 \t\n会社\u3000概要\u2003\r\n"), "会社\u3000概要");
    EXPECT_EQ(trim_space(" \u3000 "), "");
}

}  // namespace
}  // namespace leadgen
