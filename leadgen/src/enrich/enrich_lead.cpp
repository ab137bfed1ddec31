#include "leadgen/enrich/enrich_lead.hpp"

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "leadgen/log/logger.hpp"
#include "leadgen/scrape/normalize.hpp"
#include "leadgen/scrape/phones.hpp"

namespace leadgen {
namespace {

constexpr std::array<std::string_view, 3> kMunicipalityEnds{"市", "町", "村"};

// The shortest leading part of `city` ending in 市, 町 or 村 with at least two characters, so a
// ward or district after it does not have to appear on the site; the whole city otherwise.
std::string municipality_of(const std::string& city) {
    // Searching from byte 1 skips only a first character, which is all that "at least two
    // characters" rules out; UTF-8 matches always fall on character boundaries.
    std::size_t cut = std::string::npos;
    for (const auto end : kMunicipalityEnds) {
        const auto at = city.find(end, 1);
        if (at != std::string::npos && (cut == std::string::npos || at + end.size() < cut)) {
            cut = at + end.size();
        }
    }
    return cut == std::string::npos ? city : city.substr(0, cut);
}

void merge_phone_numbers(Lead& lead, const std::vector<std::string>& scraped) {
    std::unordered_set<std::string> known;
    for (const auto& number : lead.phone_numbers) known.insert(digits_of(number));
    for (const auto& number : scraped) {
        if (known.insert(digits_of(number)).second) lead.phone_numbers.push_back(number);
    }
}

void copy_scrape(Lead& lead, const ScrapeResult& site) {
    lead.official_url = site.url;
    lead.site_title = site.title;
    lead.site_description = site.description;
    lead.site_excerpt = site.text_excerpt;
    merge_phone_numbers(lead, site.phone_numbers);
    lead.fax_numbers = site.fax_numbers;
    lead.emails = site.emails;
    lead.email_pages = site.email_pages;
    lead.contact_form_urls = site.contact_form_urls;
    lead.sales_refusal = site.sales_refusal;
    lead.enrichment_status = site.status;
    if (!site.error.empty()) lead.add_error(site.error);
}

}  // namespace

bool site_matches_area(const Lead& lead, std::string_view text) {
    std::vector<std::string> candidates;
    if (!lead.prefecture.empty()) candidates.push_back(lead.prefecture);
    if (!lead.city.empty()) candidates.push_back(municipality_of(lead.city));
    if (candidates.empty()) return true;
    const std::string normalized = normalize_text(text);
    for (const auto& candidate : candidates) {
        if (normalized.find(candidate) != std::string::npos) return true;
    }
    return false;
}

void enrich_lead(Lead& lead, OfficialUrlFinder& finder, WebScraper& scraper) {
    bool searched = false;
    if (lead.official_url.empty()) {
        if (!finder.available()) {
            lead.enrichment_status = "search_unavailable";
            return;
        }
        const auto hit = finder.find_official_url(lead.name, lead.area_hint());
        if (!hit) {
            lead.enrichment_status = "no_url";
            return;
        }
        lead.official_url = hit->url;
        lead.search_title = hit->title;
        lead.search_score = hit->score;
        searched = true;
    }

    const ScrapeResult site = scraper.scrape(lead.official_url);

    // A searched site may belong to another company of the same name elsewhere.
    if (searched && site.status == "ok" &&
        !site_matches_area(lead, site.title + " " + site.text_excerpt)) {
        get_logger("enrich")->warn("所在地が一致しないため公式URLを不採用: {} → {}", lead.name,
                                   site.url);
        lead.official_url.clear();
        lead.enrichment_status = "url_mismatch";
        lead.add_error("検索で見つかったサイト（" + site.url + "）に所在地「" + lead.area_hint() +
                       "」の記載がないため不採用");
        return;
    }
    copy_scrape(lead, site);
}

}  // namespace leadgen
