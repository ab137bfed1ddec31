#pragma once
// Small text helpers shared by the lead sources: Unicode trimming, reading loosely typed JSON
// fields as text, web-site hosts and the credits a Serper answer reports. Stateless.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace leadgen::sources_detail {

// `text` without leading and trailing Unicode white space (the ideographic space included).
std::string trim_text(std::string_view text);

// object[key] as text: a string as it is, a number in decimal, anything else (absent, null,
// bool, list, object, or `object` not being an object) the empty text.
std::string json_text(const nlohmann::json& object, const char* key);

// The host of a web-site address, lower-cased; an address without scheme is read as http.
// Empty when the address has no host or cannot be parsed.
std::string url_host(std::string_view url);

// The `credits` a Serper answer reports it consumed; 1 when absent, zero, negative or not a
// number, because every answered call costs at least one.
double serper_credits(const nlohmann::json& body);

}  // namespace leadgen::sources_detail
