/*
 * Turns loosely typed settings and raw request fields into values the doubles can use directly,
 * and builds the response shapes they share. Lookups in settings fall back on a missing or
 * mistyped entry, while parsers of client input return an empty optional so that the caller can
 * choose its own error. A typical double reads its section with service_config, picks a fixture
 * list, slices it and sends it as JSON. The one thing kept between calls is a random engine for
 * each thread.
 */
#include "double_support.hpp"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <vector>

namespace fakes {

void send_json(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=UTF-8");
}

void send_page(httplib::Response& res, int status, const std::string& title,
               const std::string& text) {
    res.status = status;
    res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                        "</title></head>\n<body><h1>" + title + "</h1><p>" + text +
                        "</p></body></html>\n",
                    "text/html; charset=utf-8");
}

// The section is returned as a copy, so a handler works on one snapshot even if the config is
// changed while it runs.
nlohmann::json service_config(const Scenario& scenario, std::string_view service) {
    const auto config = scenario.config();
    const auto it = config.find(std::string(service));
    if (it == config.end() || !it->is_object()) return nlohmann::json::object();
    return *it;
}

// A number or null under the key counts as absent, but an empty string is text and is returned as
// it is.
std::string text_setting(const nlohmann::json& section, const char* key,
                         std::string_view fallback) {
    const auto it = section.find(key);
    if (it == section.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

nlohmann::json fixture_items(const nlohmann::json& table, const std::string& query,
                             const std::function<nlohmann::json(int)>& generate) {
    auto items = nlohmann::json::array();
    if (!table.is_object()) return items;
    auto it = table.find(query);
    // The wildcard is consulted when the query has no entry, not when its entry is empty. With
    // {"cafe": 0, "*": 3}, the query "cafe" gives no items and any other query gives three.
    if (it == table.end()) it = table.find("*");
    if (it == table.end()) return items;
    if (it->is_array()) return *it;
    if (it->is_number_unsigned() || it->is_number_integer()) {
        const int count = it->get<int>();
        for (int i = 1; i <= count; ++i) items.push_back(generate(i));
    }
    return items;
}

// Indexes count from 0: first=10 and count=5 on a list of 12 give items 10 and 11. A start past
// the end gives an empty list, not an error.
nlohmann::json slice(const nlohmann::json& items, std::size_t first, std::size_t count) {
    auto out = nlohmann::json::array();
    for (std::size_t i = first; i < items.size() && i < first + count; ++i) out.push_back(items[i]);
    return out;
}

// A missing setting, passed as null, allows everything, whereas an empty list allows nothing.
bool allowed_by(const nlohmann::json& list, const std::string& value) {
    if (!list.is_array()) return true;
    for (const auto& entry : list) {
        if (entry == value) return true;
    }
    return false;
}

std::uint32_t stable_hash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps those of non-ASCII text from being sign-extended, which
    // would change the hash. The multiplication wraps modulo 2^32 by design of the algorithm, and
    // swapping the two steps would give a different hash.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string stable_hex(std::string_view text) {
    // Eight digits and the terminator. The zero padding keeps the length fixed for small hashes;
    // an empty text gives "811c9dc5".
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", stable_hash(text));
    return buffer;
}

std::string random_hex(std::size_t digits) {
    // One engine for each thread, seeded on first use, so handlers need no lock.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (auto& c : out) c = kHex[engine() % 16];
    return out;
}

std::string local_site_url(const httplib::Request& req, std::string_view label) {
    const std::string host = req.get_header_value("Host");
    const auto colon = host.rfind(':');
    const std::string port = colon == std::string::npos ? "" : host.substr(colon);
    return std::string(req.ssl ? "https://" : "http://") + std::string(label) + ".localhost" +
           port + "/";
}

std::string bearer_token(const httplib::Request& req) {
    const std::string value = req.get_header_value("Authorization");
    constexpr std::string_view kPrefix = "Bearer ";
    // The scheme must match in letter case. A header with nothing after the prefix counts as
    // having no token.
    if (value.size() <= kPrefix.size() || value.compare(0, kPrefix.size(), kPrefix) != 0) return "";
    return value.substr(kPrefix.size());
}

std::optional<int> int_param(const httplib::Request& req, const char* name, int fallback, int low,
                             int high) {
    const std::string text = req.get_param_value(name);
    if (text.empty()) return fallback;
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // stoi stops quietly at the first character it cannot use, so the consumed length is
        // compared: "12abc" uses 2 of 5 characters and is refused. Text that is no number or
        // overflows int throws and ends in the same empty result. The fallback is not checked
        // against the range.
        if (used == text.size() && value >= low && value <= high) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string with_query(std::string url, const httplib::Params& params) {
    url += url.find('?') == std::string::npos ? '?' : '&';
    return url + httplib::detail::params_to_query_str(params);
}

nlohmann::json google_api_error(int code, std::string_view status, std::string_view message,
                                std::string_view reason, std::string_view service) {
    nlohmann::json error = {{"code", code}, {"message", message}, {"status", status}};
    if (!reason.empty()) {
        error["details"] =
            nlohmann::json::array({{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                                    {"reason", reason},
                                    {"domain", "googleapis.com"},
                                    {"metadata", {{"service", service}}}}});
    }
    return {{"error", error}};
}

// Translates to the standard alphabet, restores the padding and lets OpenSSL decode. "SGk" becomes
// "SGk=", decodes to 3 bytes, and loses 1 for the padding, leaving "Hi". The standard alphabet's
// own '+' and '/' are refused.
std::optional<std::string> decode_base64url(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string standard;
    standard.reserve(text.size() + 3);
    for (const char c : text) {
        if (c == '-') {
            standard += '+';
        } else if (c == '_') {
            standard += '/';
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            standard += c;
        } else {
            return std::nullopt;
        }
    }
    // A single leftover character carries 6 bits, too few for a byte. The other remainders 0, 2
    // and 3 need 0, 2 and 1 padding characters.
    if (standard.size() % 4 == 1) return std::nullopt;
    const std::size_t padding = (4 - standard.size() % 4) % 4;
    standard.append(padding, '=');
    std::vector<unsigned char> out(standard.size() / 4 * 3 + 1);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(standard.data()),
                        static_cast<int>(standard.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so its result is a multiple of 3 and
    // the padding has to be taken off.
    return std::string(reinterpret_cast<const char*>(out.data()),
                       static_cast<std::size_t>(n) - padding);
}

}  // namespace fakes
