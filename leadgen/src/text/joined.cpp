/*
 * Builds one string from the items in order, adding the separator whenever the output already
 * holds text.
 */
#include "leadgen/text/joined.hpp"

namespace leadgen {

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

}  // namespace leadgen
