#include "leadgen/scrape/emails.hpp"

#include <gtest/gtest.h>

#include "leadgen/scrape/html_document.hpp"

namespace leadgen {
namespace {

using Strings = std::vector<std::string>;

// The Cloudflare form of `address` under `key`.
std::string cf_encode(const std::string& address, unsigned key) {
    static const char* kHex = "0123456789abcdef";
    std::string out{kHex[key >> 4], kHex[key & 0xF]};
    for (unsigned char c : address) {
        const unsigned byte = c ^ key;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

TEST(ExtractEmails, SpellingsAndRejections) {
    const struct {
        const char* text;
        Strings emails;
    } cases[] = {
        {"mail: Info@Yamato-Seiki.co.jp", {"info@yamato-seiki.co.jp"}},
        {"info [at] yamato-seiki.co.jp", {"info@yamato-seiki.co.jp"}},
        {"ｉｎｆｏ＠ｙａｍａｔｏ－ｓｅｉｋｉ．ｃｏ．ｊｐ", {"info@yamato-seiki.co.jp"}},
        {"info（ＡＴ）yamato-seiki.co.jp", {"info@yamato-seiki.co.jp"}},
        {"info{At}a.jp info [@] b.jp info(@)c.jp info★d.jp info ☆ e.jp",
         {"info@a.jp", "info@b.jp", "info@c.jp", "info@d.jp", "info@e.jp"}},
        {"sales@a.jp, SALES@A.JP and sales@a.jp.", {"sales@a.jp"}},
        {"first.last+tag%x@mail.sub-domain.example.co.jp",
         {"first.last+tag%x@mail.sub-domain.example.co.jp"}},
        // Image and code names, rejected domains and their subdomains.
        {"logo@2x.png hero@3x.JPEG app@1.2.js", {}},
        {"user@example.com user@example.jp me@yourdomain.com x@xxx.co.jp a@domain.com", {}},
        {"3f1c2a@o4501.ingest.sentry.io 0a1b@sentry-next.wixpress.com", {}},
        {"ok@notexample.com", {"ok@notexample.com"}},
        // Directly after a letter of any script, a digit, "_", ".", "+" or "-": not an address.
        {"メールinfo@a.jp", {}},
        {"_info@a.jp", {}},
        {"メール：info@a.jp", {"info@a.jp"}},
        // No top-level domain of two letters.
        {"info@localhost info@a.b1 info@a.c", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_emails(c.text), c.emails) << c.text;
}

TEST(ExtractEmails, LengthLimitIsOneHundredCharacters) {
    const std::string domain = "@a.jp";
    const std::string at_limit = std::string(100 - domain.size(), 'a') + domain;
    const std::string over = "b" + at_limit;
    EXPECT_EQ(extract_emails(at_limit), Strings{at_limit});
    EXPECT_EQ(extract_emails(over), Strings{});
}

TEST(DecodeCfEmail, PublishedScheme) {
    const struct {
        std::string encoded;
        std::string decoded;
    } cases[] = {
        {cf_encode("sales@yamato-seiki.co.jp", 0x4a), "sales@yamato-seiki.co.jp"},
        {cf_encode("a@b.jp", 0x00), "a@b.jp"},
        {cf_encode("a@b.jp", 0xff), "a@b.jp"},
        {"4a2b", "a"},
        {"4a2", "H"},  // a trailing single digit is a byte of its own: 0x2 ^ 0x4a
        {"4a", ""},
        {"", ""},
        {"4a2bzz", ""},
        {"zz2b", ""},
        {"4a2b2-", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_cf_email(c.encoded), c.decoded) << c.encoded;
}

TEST(ExtractEmailsFromSoup, MailtoThenCfemailThenProtectionLinks) {
    const std::string html =
        "<html><body>"
        "<a href=\"/cdn-cgi/l/email-protection#" +
        cf_encode("guard@a.jp", 0x21) +
        "\">x</a>"
        "<span data-cfemail=\"" +
        cf_encode("span@a.jp", 0x5c) +
        "\">[email protected]</span>"
        "<a href=\"mailto:%20Info%40A.jp?subject=%E8%B3%87%E6%96%99\">mail</a>"
        "<a href=\"mailto:info@a.jp\">again</a>"
        "<a href=\"MAILTO:upper@a.jp\">not a mailto prefix</a>"
        "<a href=\"/cdn-cgi/l/email-protection#zz\">broken</a>"
        "<p>text@a.jp is not markup</p>"
        "</body></html>";
    const auto page = HtmlDocument::parse(html);
    EXPECT_EQ(extract_emails_from_soup(page), (Strings{"info@a.jp", "span@a.jp", "guard@a.jp"}));
}

}  // namespace
}  // namespace leadgen
