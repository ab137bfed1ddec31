/*
 * Finds where a page lets a visitor write to its owner. Each form is judged by its inputs, and if
 * one passes, the page's own URL becomes the first result. A further pass over iframes and links
 * adds the addresses that name a known form service, resolved against the page URL and without
 * repeats.
 */
#include "leadgen/scrape/forms.hpp"

#include <algorithm>

#include "leadgen/net/headers.hpp"
#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/url.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

bool input_type_is(HtmlElement input, std::string_view type) {
    const auto value = attribute(input, "type");
    return value && iequals(*value, type);
}

bool is_search_or_login(HtmlElement form) {
    if (attribute(form, "role") == "search") return true;
    if (const auto classes = attribute(form, "class")) {
        if (detail::lower_case(*classes).find("search") != std::string::npos) return true;
    }
    return has_descendant(form, "input",
                          [](HtmlElement input) { return input_type_is(input, "password"); });
}

bool is_contact_form(HtmlElement form) {
    // Has to come first: otherwise a textarea inside a form with class "header site-search" would
    // make it a contact form.
    if (is_search_or_login(form)) return false;
    if (has_descendant(form, "textarea", [](HtmlElement) { return true; })) return true;
    return has_descendant(form, "input", [](HtmlElement input) {
        if (input_type_is(input, "email")) return true;
        const auto name = attribute(input, "name");
        // The name is lower-cased before the search, so Your_Mail matches even with type=text.
        return name && detail::lower_case(*name).find("mail") != std::string::npos;
    });
}

bool names_form_service(const std::string& address) {
    return std::any_of(kFormServiceHosts.begin(), kFormServiceHosts.end(),
                       [&](const char* host) { return address.find(host) != std::string::npos; });
}

}  // namespace

std::vector<std::string> find_contact_forms(const HtmlDocument& page, const std::string& page_url) {
    std::vector<std::string> found;
    const auto add = [&found](std::string url) {
        if (std::find(found.begin(), found.end(), url) == found.end()) {
            found.push_back(std::move(url));
        }
    };
    bool has_contact_form = false;
    page.for_each("form", [&](HtmlElement form) {
        has_contact_form = has_contact_form || is_contact_form(form);
    });
    if (has_contact_form) add(page_url);

    const UrlResolver resolver(page_url);
    // One pass over both element kinds keeps the results in document order; a separate pass for
    // each name would group them.
    page.for_each("", [&](HtmlElement element) {
        const std::string_view name = element_name(element);
        if (name != "iframe" && name != "a") return;
        auto address = attribute(element, "src");
        if (!address || address->empty()) address = attribute(element, "href");
        if (!address || !names_form_service(*address)) return;
        // Resolving comes before the duplicate check, so two spellings of one URL give a single
        // entry.
        if (auto resolved = resolver.resolve(trim_space(*address))) add(std::move(*resolved));
    });
    return found;
}

}  // namespace leadgen
