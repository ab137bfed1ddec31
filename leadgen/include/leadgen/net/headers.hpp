#pragma once
// Ordered name/value lists: HTTP headers, query parameters and form fields.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leadgen {

using NameValues = std::vector<std::pair<std::string, std::string>>;
using Headers = NameValues;      // header names compare without regard to letter case
using QueryParams = NameValues;  // kept in order, repeats allowed
using FormFields = NameValues;

// ASCII case-insensitive equality, as header names compare.
bool iequals(std::string_view a, std::string_view b);

// The value of header `name` (any letter case); several occurrences are joined with ", ".
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// `base` with every header of `over` applied: a header of the same name (any letter case)
// is replaced in place, a new one is appended.
Headers merge_headers(Headers base, const Headers& over);

}  // namespace leadgen
