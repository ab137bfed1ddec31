/*
 * Reduces a telephone number or a web address to a string that can be compared for equality, where
 * an empty string means there is nothing to compare.
 */
#include "app/services/dedup/dedup_keys.hpp"

#include "app/policy/domains.hpp"

namespace kovanta {

// The size is part of the type, so a new entry means changing 43 here, in the header and in the
// test.
const std::array<std::string_view, 43> kSharedDomains = {
    // site builders and hosted sites
    "wixsite.com",
    "wix.com",
    "jimdofree.com",
    "jimdo.com",
    "jimdosite.com",
    "studio.site",
    "peraichi.com",
    "weebly.com",
    "crayonsite.net",
    "crayonsite.com",
    "webnode.jp",
    "github.io",
    "sites.google.com",
    "business.site",
    // blogs
    "fc2.com",
    "ameblo.jp",
    "hatenablog.com",
    "hatenablog.jp",
    "hatena.ne.jp",
    "goo.ne.jp",
    "blogspot.com",
    "wordpress.com",
    "note.com",
    "livedoor.jp",
    "seesaa.net",
    "exblog.jp",
    // shops and marketplaces
    "base.shop",
    "thebase.in",
    "stores.jp",
    "shop-pro.jp",
    "rakuten.co.jp",
    "amazon.co.jp",
    "yahoo.co.jp",
    // social networks and platforms
    "instagram.com",
    "facebook.com",
    "twitter.com",
    "x.com",
    "line.me",
    "lin.ee",
    "google.com",
    "youtube.com",
    "tiktok.com",
    // local business pages
    "ekiten.jp",
};

namespace {

bool is_shared(std::string_view host) {
    for (const auto shared : kSharedDomains) {
        if (host == shared) return true;
        // The dot before the suffix keeps the match on whole labels: "sample.hatenablog.com" is
        // shared through "hatenablog.com", while "notgoogle.com" does not match "google.com".
        if (host.size() > shared.size() && host.ends_with(shared) &&
            host[host.size() - shared.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string normalize_phone(std::string_view phone) {
    std::string digits;
    for (char c : phone) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    // The digits no longer show the plus sign, so it is looked for in the original text, past
    // leading blanks.
    const size_t start = phone.find_first_not_of(" \t\r\n\u3000");
    const bool plus81 = start != std::string_view::npos && phone.substr(start, 3) == "+81";
    // Without "+81" the length decides: "81-78-123-4567" has 11 digits and becomes "0781234567",
    // while the 10 digits of "8112345678" stay as they are.
    if (digits.rfind("81", 0) == 0 && (plus81 || digits.size() == 11 || digits.size() == 12)) {
        digits.replace(0, 2, "0");
    }
    return digits.size() >= 10 ? digits : "";
}

std::string site_key(std::string_view url) {
    if (url.empty()) return "";
    std::string host = domain_of(url);
    if (host.empty() || is_shared(host)) return "";
    return host;
}

}  // namespace kovanta
