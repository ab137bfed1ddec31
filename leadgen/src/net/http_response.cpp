/*
 * Gives access to a received response: headers by name, and the body as UTF-8 text or JSON.
 */
#include "leadgen/net/http_response.hpp"

#include "leadgen/net/charset.hpp"

namespace leadgen {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    return find_header(headers, name);
}

std::optional<std::string> HttpResponse::charset() const {
    const auto content_type = header("Content-Type");
    if (!content_type) return std::nullopt;
    return charset_of_content_type(*content_type);
}

// The caller's charset wins over the one in Content-Type, and UTF-8 is the last resort.
std::string HttpResponse::text(std::string_view charset_override) const {
    if (!charset_override.empty()) return decode_to_utf8(content, charset_override);
    return decode_to_utf8(content, charset().value_or("UTF-8"));
}

// Parses the raw bytes without charset conversion and throws on invalid JSON.
nlohmann::json HttpResponse::json() const { return nlohmann::json::parse(content); }

}  // namespace leadgen
