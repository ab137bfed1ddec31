#pragma once
// E-mail addresses in page text and markup, including addresses hidden by Cloudflare's e-mail
// obfuscation and written-out at signs ("[at]", "★", ...). Pure functions; safe from any thread.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

class HtmlDocument;

// Addresses that are never kept: image and code file names that contain an at sign.
inline constexpr std::array<const char*, 8> kRejectedEmailEndings = {
    ".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".css", ".js"};

// Domains whose addresses (and those of their subdomains) are never kept: the reserved example
// domains, placeholders of site templates, an error-tracking service whose addresses sit in
// page scripts, and a site builder's internal domain.
inline constexpr std::array<const char*, 7> kRejectedEmailDomains = {
    "example.com", "example.jp", "yourdomain.com", "domain.com",
    "xxx.co.jp",   "sentry.io",  "wixpress.com"};

// The addresses in `text`, lower case, each once, in order of first occurrence. The text is
// NFKC-normalised and spelled-out at signs ("[at]", "(at)", "{at}" in any letter case, "[@]",
// "(@)", "★", "☆", with the white space around them) become "@". An address does not start
// right after a letter, digit or underscore of any script, nor after ".", "+" or "-"; it is kept
// when it has no rejected ending or domain and is at most 100 characters long.
std::vector<std::string> extract_emails(std::string_view text);

// The addresses in the markup of `page`, each once: mailto links, then data-cfemail attributes,
// then links to Cloudflare's e-mail-protection page.
std::vector<std::string> extract_emails_from_soup(const HtmlDocument& page);

// A Cloudflare-obfuscated address: the first hex byte is the key, each following byte XOR the key
// is one character (a trailing single hex digit counts as a byte). Empty when the text is not
// hexadecimal.
std::string decode_cf_email(std::string_view encoded);

}  // namespace leadgen
