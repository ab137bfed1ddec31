#include "leadgen/scrape/page_charset.hpp"

#include <gtest/gtest.h>

#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace leadgen {
namespace {

std::string site_file(const std::string& path) {
    return kovanta::testing::read_file(std::string(KOVANTA_SOURCE_DIR) + "/tests/fixtures/sites/" +
                                       path);
}

TEST(DecodePage, JapaneseCharsetsFromHeaderMetaOrDetector) {
    const struct {
        const char* file;
        std::optional<std::string> header;
        const char* charset;  // detect_charset of the bytes, as ICU names it
        const char* expected;
    } cases[] = {
        // Shift_JIS named by http-equiv; the full-width digits and the circled one survive.
        {"naniwa-shoji/index.html", std::nullopt, "ibm-943_P15A-2003",
         "ＴＥＬ：０６－６１２３－４５６７"},
        {"naniwa-shoji/index.html", "ISO-8859-1", "ibm-943_P15A-2003", "①　営業時間"},
        {"naniwa-shoji/index.html", "Shift_JIS", "ibm-943_P15A-2003", "ﾌｧｯｸｽ（受注専用）"},
        // No declaration at all: the detector's call.
        {"naniwa-shoji/gaiyou.html", std::nullopt, "ibm-943_P15A-2003", "０６（６１２３）４５６７"},
        {"naniwa-shoji/gaiyou.html", "x-unknown-charset", "ibm-943_P15A-2003", "会社案内"},
        // EUC-JP named by http-equiv.
        {"hokuto-kogyo/index.html", std::nullopt, "euc-jp-2007",
         "ｓａｌｅｓ＠ｈｏｋｕｔｏｋｏｇｙｏ"},
        {"hokuto-kogyo/kaisha.html", "EUC-JP", "euc-jp-2007", "旭川営業所"},
        // UTF-8 by meta.
        {"yamato-seiki/index.html", std::nullopt, "UTF-8", "大和精機株式会社｜精密部品"},
    };
    for (const auto& c : cases) {
        const std::string body = site_file(c.file);
        EXPECT_EQ(detect_charset(body), c.charset) << c.file;
        const std::string text = decode_page(body, c.header);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.file << " " << text;
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << c.file;  // no U+FFFD
    }
}

TEST(DecodePage, HeaderCharsetWinsOverTheBytes) {
    // The EUC-JP bytes read as Shift_JIS because the server says so: garbled, but not dropped.
    const std::string body = site_file("hokuto-kogyo/kaisha.html");
    EXPECT_EQ(decode_page(body, "Shift_JIS").find("旭川営業所"), std::string::npos);
    EXPECT_FALSE(decode_page(body, "Shift_JIS").empty());
}

TEST(DetectCharset, MarksAndMetaForms) {
    const struct {
        std::string body;
        const char* charset;
    } cases[] = {
        {"\xEF\xBB\xBF<p>a</p>", "UTF-8"},
        {"<meta charset='euc-jp'>", "euc-jp-2007"},
        {"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset = x-sjis\">",
         "ibm-943_P15A-2003"},
        {"<meta charset=\"no-such-set\"><p>ascii</p>", "UTF-8"},
        {"<p>plain ASCII</p>", "UTF-8"},
        {"", "UTF-8"},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_charset(c.body), c.charset) << c.body;
}

}  // namespace
}  // namespace leadgen
