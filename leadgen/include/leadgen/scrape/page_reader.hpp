#pragma once
// Everything the scraper takes from one parsed page: the heavy part of reading a site, kept in one
// place so that the scraper and the benchmark run the same code. Pure; safe from any thread.
#include <string>
#include <vector>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/phones.hpp"

namespace leadgen {

struct PageFindings {
    std::vector<std::string> tel_numbers;  // display forms from "tel:" links; always telephones
    PhoneNumbers numbers;                  // telephones and faxes in the page text
    std::vector<std::string> emails;       // markup first, then text; each once
    std::vector<std::string> forms;        // find_contact_forms
    std::string text;                      // the page text (hidden elements left out)
    std::string sales_refusal;             // empty unless searched and found
};

// Reads `page`, found at `url` (its final URL). The sales-refusal notice is searched only when
// `find_refusal` is set.
PageFindings read_page(const HtmlDocument& page, const std::string& url, bool find_refusal);

// The first page's title (trimmed, at most 200 characters) and meta description (name
// "description", else property "og:description"; trimmed, at most 500 characters).
std::string page_title(const HtmlDocument& page);
std::string page_description(const HtmlDocument& page);

}  // namespace leadgen
