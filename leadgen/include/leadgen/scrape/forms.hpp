#pragma once
// Contact forms on a page: the page's own forms and links or frames to hosted form services.
// Pure functions; safe from any thread.
#include <array>
#include <string>
#include <vector>

namespace leadgen {

class HtmlDocument;

// Fragments of addresses that belong to hosted form services.
inline constexpr std::array<const char*, 12> kFormServiceHosts = {
    "docs.google.com/forms",  // Google Forms
    "forms.gle",              // its short links
    "form.run",               // formrun
    "formrun.jp",             //
    "tayori.com",             // Tayori
    "form-mailer.jp",         // form mailers
    "formmailer.jp",          //
    "formzu.net",             // Formzu
    "hsforms.com",            // HubSpot forms
    "hubspot.com",            //
    "secure.okbiz.",          // OKBIZ secure forms
    "form.kintoneapp.com",    // kintone FormBridge
};

// The contact-form URLs of `page`, found at `page_url`, each once in first-seen order: the page
// itself when one of its forms is a contact form (it has a textarea, an e-mail input or an input
// whose name contains "mail", and is neither a search form nor has a password field), then every
// iframe src or link href (src first, href when src is absent or empty) holding a
// kFormServiceHosts fragment, resolved against `page_url`.
std::vector<std::string> find_contact_forms(const HtmlDocument& page, const std::string& page_url);

}  // namespace leadgen
