#pragma once
// The text excerpt of a scraped site that the language model reads. Pure; thread-safe.
#include <string>
#include <utility>
#include <vector>

namespace leadgen {

// (page URL, page text) in visit order.
using PageTexts = std::vector<std::pair<std::string, std::string>>;

// One block per page, "[ページ: <percent-decoded path, "/" when empty>]", a line break and the
// first max(200, limit / pages) characters of the page's normalised text; blocks joined by an
// empty line and the whole cut to `limit` characters. Empty without pages.
std::string build_excerpt(const PageTexts& pages, long long limit);

}  // namespace leadgen
