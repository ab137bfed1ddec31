/*
 * Compares, finds and merges HTTP headers held as a list of name and value pairs, ignoring ASCII
 * case in names. A list can repeat a name, so lookup joins the repeats and merging collapses them.
 */
#include "leadgen/net/headers.hpp"

#include <algorithm>

namespace leadgen {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
    std::optional<std::string> found;
    for (const auto& [key, value] : headers) {
        if (!iequals(key, name)) continue;
        // Repeats are joined in list order: values "a" and "b" give "a, b".
        found = found ? *found + ", " + value : value;
    }
    return found;
}

Headers merge_headers(Headers base, const Headers& over) {
    // Not a structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : over) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        auto same = [&](const auto& header) { return iequals(header.first, name); };
        auto it = std::find_if(base.begin(), base.end(), same);
        if (it == base.end()) {
            base.emplace_back(name, value);
            continue;
        }
        // The first match keeps its place with the new value and later repeats are dropped.
        // Erasing starts behind it, so the iterator stays valid.
        it->second = value;
        base.erase(std::remove_if(std::next(it), base.end(), same), base.end());
    }
    return base;
}

}  // namespace leadgen
