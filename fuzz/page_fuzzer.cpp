// One fetched page through everything the scraper does with it: charset detection and decoding,
// parsing, title and description, the links to follow, and the findings (telephone and fax
// numbers, e-mail addresses with Cloudflare's obfuscation, contact forms, the sales-refusal
// notice).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "leadgen/scrape/emails.hpp"
#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/links.hpp"
#include "leadgen/scrape/page_charset.hpp"
#include "leadgen/scrape/page_reader.hpp"

namespace {

constexpr const char* kPageUrl = "https://www.example.co.jp/company/index.html";
constexpr long long kMaxPages = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string text = leadgen::decode_page(body, std::nullopt);
    // The raw bytes also stand for a data-cfemail value or an address text on their own.
    leadgen::decode_cf_email(body);
    leadgen::extract_emails(text);

    std::optional<leadgen::HtmlDocument> page;
    try {
        page = leadgen::HtmlDocument::parse(text);
    } catch (const leadgen::HtmlParseError&) {
        return 0;
    }
    leadgen::page_title(*page);
    leadgen::page_description(*page);
    leadgen::candidate_links(*page, kPageUrl, kMaxPages);
    leadgen::read_page(*page, kPageUrl, true);
    return 0;
}
