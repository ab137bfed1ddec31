#pragma once
// How likely a search result is to be a company's own site. Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

// The name without legal-form words (株式会社, (株), ㈱, ...) and without ASCII and ideographic
// blanks, trimmed. Empty for a name that is only a legal form.
std::string core_company_name(std::string_view name);

// True when the URL's host, lower-cased, equals an entry or ends with "." + an entry. Entries are
// compared as stored. A URL without a host is excluded only by an empty entry.
bool is_excluded(std::string_view url, const std::vector<std::string>& excluded_domains);

// 0 to 7: +3 name core in the title, +1 in the snippet, +1 area hint in the snippet, +1 host
// ending in ".jp", +1 top page (path empty, "/", "/index.html" or "/index.php"; the query does
// not count). Blanks of title and snippet are ignored.
int score_hit(std::string_view company_name, std::string_view area_hint, std::string_view url,
              std::string_view title, std::string_view snippet);

}  // namespace leadgen
