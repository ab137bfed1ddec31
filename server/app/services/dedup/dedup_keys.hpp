#pragma once
// Comparable forms of a telephone number and of a web site.
#include <array>
#include <string>
#include <string_view>

namespace kovanta {

// Hosts that unrelated companies share (site builders, blogs, shops, social networks): a site on
// one of them, or on a subdomain of one, never identifies a company.
extern const std::array<std::string_view, 43> kSharedDomains;

// The digits of a number with a leading country code 81 turned into 0; empty when fewer than 10
// digits remain (too short to compare).
std::string normalize_phone(std::string_view phone);

// The lower-case host without "www.", or empty when there is none or it is a shared host.
std::string site_key(std::string_view url);

}  // namespace kovanta
