#include "app/policy/domains.hpp"

#include <cctype>

#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

bool is_scheme_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The part after "//" up to the path, query or fragment; empty without "//".
std::string_view authority_of(std::string_view text) {
    size_t pos = 0;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(text[0]))) {
        bool scheme = true;
        for (size_t i = 0; i < colon; ++i) scheme = scheme && is_scheme_char(text[i]);
        // A text starting with "//" has no scheme and keeps position 0.
        if (scheme) pos = colon + 1;
    }
    if (text.substr(pos, 2) != "//") return {};
    pos += 2;
    const size_t end = text.find_first_of("/?#", pos);
    return text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

std::string_view host_of(std::string_view authority) {
    // Searches from the right, as the user part may itself contain an "@".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // A bracketed IPv6 host is taken before the port cut, which would stop at its first colon:
    // "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        return authority.substr(1, close == std::string_view::npos ? close : close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

std::string lower(std::string_view text) { return leadgen::utf8_to_lower(text); }

std::string domain_of(std::string_view text) {
    // The "://" test keeps a web address with an "@" in its query from being read as mail.
    if (text.find('@') != std::string_view::npos && text.find("://") == std::string_view::npos) {
        return lower(text.substr(text.rfind('@') + 1));
    }
    std::string host = lower(host_of(authority_of(text)));
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
}

}  // namespace kovanta
