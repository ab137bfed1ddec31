#pragma once
// Enrichment: a bare lead gets its official site (searched when the source gave none) and the
// contact data read from that site.
#include <string_view>

#include "leadgen/lead/lead.hpp"
#include "leadgen/scrape/web_scraper.hpp"
#include "leadgen/search/official_url_finder.hpp"

namespace leadgen {

// Fills `lead` in place and sets its `enrichment_status`: "search_unavailable" (no page fetched),
// "no_url", "url_mismatch" (a searched site that names neither the lead's prefecture nor its
// city in its title or excerpt is dropped, with an error on the lead), or the scrape status.
// A site the source gave is never area-tested. Neither finder nor scraper throws for network or
// HTTP trouble; anything unexpected passes to the caller. Logs to the "enrich" logger.
void enrich_lead(Lead& lead, OfficialUrlFinder& finder, WebScraper& scraper);

// True when `text`, normalised, names the lead's prefecture or city (a city is cut after its
// first 市, 町 or 村: 「大阪市北区」 counts as 「大阪市」), or when the lead has neither.
bool site_matches_area(const Lead& lead, std::string_view text);

}  // namespace leadgen
