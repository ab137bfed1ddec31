/*
 * Collects what a page offers for contact: telephone and fax numbers, mail addresses, contact
 * forms, visible text and, on request, a notice refusing sales approaches. read_page takes tel
 * links, addresses and forms from the document itself, then searches the visible text, which is
 * normalized once and shared by the text searches. Title and description are read separately from
 * the head elements and cut to a fixed length.
 */
#include "leadgen/scrape/page_reader.hpp"

#include "leadgen/scrape/emails.hpp"
#include "leadgen/scrape/forms.hpp"
#include "leadgen/text/utf8.hpp"
#include "normalized_text.hpp"
#include "ordered_set.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

constexpr std::size_t kTitleChars = 200;
constexpr std::size_t kDescriptionChars = 500;

// Trimming comes before the cut, so blanks around the text do not use up the limit.
std::string trimmed_prefix(std::string_view text, std::size_t chars) {
    return utf8_prefix(trim_space(text), chars);
}

// "+81" (with one following hyphen or blank) is the domestic "0".
std::vector<std::string> tel_link_numbers(const HtmlDocument& page) {
    std::vector<std::string> numbers;
    page.for_each("a", [&](HtmlElement link) {
        const auto href = attribute(link, "href");
        if (!href || !href->starts_with("tel:")) return;
        std::string number(trim_space(std::string_view(*href).substr(4)));
        if (number.starts_with("+81")) {
            // "+81-78-123-4567" loses four characters and becomes "078-123-4567"; "+8178..." has
            // no separator, loses three and becomes "078...".
            const bool separator =
                number.size() > 3 && (number[3] == '-' || detail::is_space(number[3]));
            std::string domestic = "0";
            domestic.append(number, separator ? 4 : 3);
            number = std::move(domestic);
        }
        // The link target passes the same shape and validity checks as page text. The caller gets
        // one list, so numbers filed as faxes are appended too.
        PhoneNumbers found = extract_phone_numbers(number);
        numbers.insert(numbers.end(), found.phones.begin(), found.phones.end());
        numbers.insert(numbers.end(), found.faxes.begin(), found.faxes.end());
    });
    return numbers;
}

}  // namespace

PageFindings read_page(const HtmlDocument& page, const std::string& url, bool find_refusal) {
    PageFindings findings;
    findings.tel_numbers = tel_link_numbers(page);
    detail::OrderedSet emails;
    emails.add_all(extract_emails_from_soup(page));
    findings.forms = find_contact_forms(page, url);
    findings.text = document_text(page, true);

    // One NFKC pass serves every search; the dash rule applies to numbers and notices only.
    const icu::UnicodeString nfkc_text = detail::nfkc(to_unicode(findings.text));
    // The dash rule edits a copy, because the address search below still needs the text without
    // it.
    icu::UnicodeString normalized = nfkc_text;
    detail::unify_digit_dashes(normalized);
    findings.numbers = detail::phone_numbers_in(normalized);
    emails.add_all(detail::emails_in(nfkc_text));
    findings.emails = emails.take();
    if (find_refusal) findings.sales_refusal = detail::sales_refusal_in(normalized);
    return findings;
}

std::string page_title(const HtmlDocument& page) {
    const auto title = page.first("title");
    return title ? trimmed_prefix(raw_text(*title), kTitleChars) : std::string();
}

std::string page_description(const HtmlDocument& page) {
    std::optional<HtmlElement> by_name;
    std::optional<HtmlElement> by_property;
    page.for_each("meta", [&](HtmlElement meta) {
        // The first match of each kind is kept. A missing attribute compares unequal, and the
        // comparison is exact, so "Description" does not count.
        if (!by_name && attribute(meta, "name") == "description") by_name = meta;
        if (!by_property && attribute(meta, "property") == "og:description") by_property = meta;
    });
    // The plain description wins even when the og:description element comes first in the page.
    const auto chosen = by_name ? by_name : by_property;
    if (!chosen) return {};
    return trimmed_prefix(attribute(*chosen, "content").value_or(""), kDescriptionChars);
}

}  // namespace leadgen
