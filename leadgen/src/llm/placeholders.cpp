/*
 * Copies a template from left to right into a new string, swapping known markers for their values;
 * `pos` is the start of the text not yet copied. Values go straight to the output.
 */
#include "placeholders.hpp"

#include <algorithm>

namespace leadgen {

std::string fill_placeholders(std::string_view text, const PlaceholderValues& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('{', pos);
        if (open == std::string_view::npos) break;
        out.append(text.substr(pos, open - pos));
        const auto close = text.find('}', open + 1);
        const auto name = close == std::string_view::npos ? std::string_view()
                                                          : text.substr(open + 1, close - open - 1);
        const auto match = std::find_if(values.begin(), values.end(),
                                        [name](const auto& entry) { return entry.first == name; });
        // Only the brace is copied and the scan resumes right after it, so in "{x{company}" the
        // name "x{company" fails but `{company}` is still found.
        if (close == std::string_view::npos || match == values.end()) {
            out += '{';
            pos = open + 1;
            continue;
        }
        out.append(match->second);
        pos = close + 1;
    }
    // After a marker at the very end `pos` equals the size, and the tail is empty.
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

}  // namespace leadgen
