#include "leadgen/sources/address.hpp"

#include "leadgen/net/charset.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "source_text.hpp"

namespace leadgen {

using sources_detail::trim_text;

AddressParts split_address(std::string_view address) {
    static const UnicodeRegex kPostCode("〒?\\s*(\\d{3})[\\-－−‐]?(\\d{4})");
    static const UnicodeRegex kPrefecture("北海道|東京都|京都府|大阪府|[^\\s\\d]{2,3}県");
    // Tried in order, each at the very start: district and town or village, city and ward,
    // then a single city, ward, town or village.
    static const UnicodeRegex kCities[] = {
        UnicodeRegex(".+?郡.+?[町村]"),
        UnicodeRegex(".+?市.+?区"),
        UnicodeRegex(".+?[市区町村]"),
    };

    AddressParts parts;
    // Broken bytes become U+FFFD first, so every part is valid UTF-8 whatever the listing held.
    std::string rest = trim_text(decode_to_utf8(address, "UTF-8"));
    if (auto m = kPostCode.search(rest)) {
        parts.post_code = m->groups[1] + m->groups[2];
        rest = trim_text(m->after);
    }
    if (auto m = kPrefecture.search(rest)) {
        parts.prefecture = m->groups[0];
        // "大阪府 大阪市北区": a blank after the prefecture must not become part of the city.
        rest = trim_text(m->after);
    }
    for (const auto& city : kCities) {
        if (auto m = city.match_start(rest)) {
            parts.city = m->groups[0];
            rest = m->after;
            break;
        }
    }
    parts.rest = trim_text(rest);
    return parts;
}

}  // namespace leadgen
