#include "leadgen/scrape/excerpt.hpp"

#include <algorithm>

#include "leadgen/scrape/normalize.hpp"
#include "leadgen/scrape/url.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {

std::string build_excerpt(const PageTexts& pages, long long limit) {
    if (pages.empty() || limit <= 0) return {};
    const auto share = static_cast<std::size_t>(
        std::max<long long>(200, limit / static_cast<long long>(pages.size())));
    std::string excerpt;
    for (const auto& [url, text] : pages) {
        const auto parts = parse_url(url);
        const std::string path = parts ? percent_decode(parts->path) : "/";
        if (!excerpt.empty()) excerpt += "\n\n";
        excerpt += "[ページ: " + path + "]\n";
        excerpt += utf8_prefix(normalize_text(text), share);
    }
    return utf8_prefix(excerpt, static_cast<std::size_t>(limit));
}

}  // namespace leadgen
