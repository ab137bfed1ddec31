#pragma once
// Splitting a Japanese postal address into postal code, prefecture, city part and the rest, as
// the map-listing and news sources need it for `Lead`. Pure; safe from any thread.
#include <string>
#include <string_view>

namespace leadgen {

struct AddressParts {
    std::string post_code;   // seven digits without hyphen, or empty
    std::string prefecture;  // "大阪府", "兵庫県", or empty
    std::string city;        // "大阪市北区", "虻田郡ニセコ町", "千代田区", or empty
    std::string rest;        // what follows, trimmed
};

// Finds, in this order: a postal code anywhere ("〒123-4567", "123－4567", "1234567"), text
// before it dropped; then the leftmost prefecture, text before it dropped; then at the start of
// what remains a district and town, a city and ward, or a city, ward, town or village. Parts not
// found are empty. Never throws for any input.
AddressParts split_address(std::string_view address);

}  // namespace leadgen
