/*
 * Picks which pages of a site to visit next from the links of one page. Each link's decoded
 * address and text are matched against keyword lists: the first list that matches decides its
 * group, and the keyword's position its rank. Links that leave the site, name a skipped file type
 * or lead back to the start page are dropped. The result takes the best link of each group first,
 * then the rest, cut to the page limit.
 */
#include "leadgen/scrape/links.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/url.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

// This is the output order of the groups; kTried has a different order for matching. kGroups is
// their count and must stay last.
enum GroupName { kCompany, kBusiness, kContact, kAccess, kGroups };

// One group's links: clean URL and best rank, in first-seen order.
struct Group {
    std::vector<std::pair<std::string, std::size_t>> entries;
    std::unordered_map<std::string, std::size_t> index;  // URL -> position in entries

    // A repeated URL keeps its place and takes the lower, better rank. Positions in `index` hold
    // only until `entries` is sorted, so nothing may be recorded after that.
    void record(const std::string& url, std::size_t rank) {
        const auto [known, added] = index.emplace(url, entries.size());
        if (added) {
            entries.emplace_back(url, rank);
        } else {
            entries[known->second].second = std::min(entries[known->second].second, rank);
        }
    }
};

// Lists in the order they are tried; a link joins the first one that names it.
const std::array<std::pair<GroupName, std::span<const char* const>>, kGroups> kTried = {{
    {kContact, kContactKeywords},
    {kCompany, kCompanyKeywords},
    {kBusiness, kBusinessKeywords},
    {kAccess, kAccessKeywords},
}};

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return text.starts_with(prefix); });
}

bool has_skipped_extension(const std::string& path) {
    const std::string lower = detail::lower_case(path);
    return std::any_of(kSkipExtensions.begin(), kSkipExtensions.end(),
                       [&](const char* extension) { return lower.ends_with(extension); });
}

struct Placement {
    GroupName group;
    std::size_t rank;
};

// The first list with an entry in `haystack`, and the position of its first such entry.
std::optional<Placement> classify(const std::string& haystack) {
    for (const auto& [group, keywords] : kTried) {
        for (std::size_t rank = 0; rank < keywords.size(); ++rank) {
            if (haystack.find(keywords[rank]) != std::string::npos) return Placement{group, rank};
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> candidate_links(const HtmlDocument& page, const std::string& base_url,
                                         long long max_pages_per_site) {
    // The start page counts towards the limit: 3 allows two links, 1 allows none. Returning here
    // also keeps the subtraction at the end positive.
    if (max_pages_per_site <= 1) return {};
    const auto base = parse_url(base_url);
    if (!base) return {};
    const std::string site = host_key(base->host);
    const UrlResolver resolver(base_url);

    std::array<Group, kGroups> groups;
    page.for_each("a", [&](HtmlElement link) {
        const auto href_value = attribute(link, "href");
        if (!href_value) return;
        const std::string_view href = trim_space(*href_value);
        if (starts_with_any(href, {"mailto:", "tel:", "javascript:", "#"})) return;
        // Most links name no list; they are dropped before the costlier URL work.
        std::string haystack = percent_decode(href);
        // The blank keeps a keyword from matching across the end of the address and the start of
        // the text.
        haystack.append(" ").append(element_text(link));
        const auto placement = classify(detail::lower_case(haystack));
        if (!placement) return;
        const auto target = resolver.resolve_clean(href);
        if (!target || host_key(target->host) != site) return;
        if (has_skipped_extension(target->path)) return;
        if (target->url == base_url) return;
        groups[placement->group].record(target->url, placement->rank);
    });

    for (auto& group : groups) {
        // Stable, so links of equal rank stay in first-seen order.
        std::stable_sort(group.entries.begin(), group.entries.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    std::vector<std::string> order;
    std::unordered_set<std::string> ordered;
    const auto add = [&](const std::string& url) {
        // A URL can sit in two groups when two links to it matched different lists.
        if (ordered.insert(url).second) order.push_back(url);
    };
    for (const auto& group : groups) {
        // Taking one link from each group first lets a small limit still cover several groups.
        if (!group.entries.empty()) add(group.entries.front().first);
    }
    for (const auto& group : groups) {
        for (const auto& entry : group.entries) add(entry.first);
    }
    order.resize(std::min(order.size(), static_cast<std::size_t>(max_pages_per_site - 1)));
    return order;
}

}  // namespace leadgen
