/*
 * Runs find_contact_forms over small HTML bodies and compares whole result lists, so order and
 * duplicates are checked along with content. Each case is parsed into a fresh page and examined
 * with the same page URL. The cases cover own forms, search and login forms that must not count,
 * and links or iframes to hosted form services.
 */
#include "leadgen/scrape/forms.hpp"

#include <gtest/gtest.h>

#include "leadgen/scrape/html_document.hpp"

namespace leadgen {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kPage = "http://a.localhost:8080/contact/";

TEST(FindContactForms, OwnFormsAndHostedServices) {
    const struct {
        const char* name;
        const char* body;
        // Results in exact order: the page URL leads even when a service link stands before the
        // form in the body.
        Strings forms;
    } cases[] = {
        {"textarea", "<form><input name=n><textarea></textarea></form>", {kPage}},
        {"e-mail input", "<form><input type=email name=x></form>", {kPage}},
        {"e-mail input, upper-case type", "<form><input type=EMAIL name=x></form>", {kPage}},
        {"input named like mail", "<form><input type=text name=Your_Mail></form>", {kPage}},
        {"text inputs only", "<form><input type=text name=q><button>送信</button></form>", {}},
        {"search class", "<form class='header site-search'><textarea></textarea></form>", {}},
        {"search class in capitals", "<form class='SiteSearch'><input name=mail></form>", {}},
        {"search role", "<form role=search><input type=email></form>", {}},
        {"login form", "<form><input type=email name=login_mail><input type=password></form>", {}},
        {"search form beside a contact form",
         "<form class=site-search><input name=s></form><form><textarea></textarea></form>",
         {kPage}},
        {"hosted services: src before href, resolved, each once",
         "<iframe src='https://docs.google.com/forms/d/e/X/viewform?embedded=true'></iframe>"
         "<a href='https://forms.gle/AbC'>資料請求</a>"
         "<a href='//share.hsforms.com/1x'>HubSpot</a>"
         "<iframe src='' href='https://form.kintoneapp.com/public/f1'></iframe>"
         "<a href='https://forms.gle/AbC'>もう一度</a>"
         "<a href='https://www.google.com/maps'>地図</a>",
         {"https://docs.google.com/forms/d/e/X/viewform?embedded=true", "https://forms.gle/AbC",
          "http://share.hsforms.com/1x", "https://form.kintoneapp.com/public/f1"}},
        {"own form first, then services",
         "<a href='https://tayori.com/form/abc'>x</a><form><textarea></textarea></form>",
         {kPage, "https://tayori.com/form/abc"}},
    };
    for (const auto& c : cases) {
        const auto page =
            HtmlDocument::parse(std::string("<html><body>") + c.body + "</body></html>");
        // The case name is printed on failure, since all cases share this one assertion.
        EXPECT_EQ(find_contact_forms(page, kPage), c.forms) << c.name;
    }
}

}  // namespace
}  // namespace leadgen
