#include "leadgen/net/address_policy.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

// inet_pton comes from a different header on Windows; the call is the same.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include "platform/environment.hpp"

namespace leadgen {
namespace {

using V4 = std::array<std::uint8_t, 4>;
using V6 = std::array<std::uint8_t, 16>;

// Whether the first `bits` bits of `address` equal those of `prefix`.
template <std::size_t N>
bool in_prefix(const std::array<std::uint8_t, N>& address,
               const std::array<std::uint8_t, N>& prefix, int bits) {
    for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
        const int mask = bits >= 8 ? 0xFF : (0xFF << (8 - bits)) & 0xFF;
        if ((address[i] & mask) != (prefix[i] & mask)) return false;
    }
    return true;
}

struct V4Range {
    V4 prefix;
    int bits;
};

constexpr V4Range kInternalV4[] = {
    {{0, 0, 0, 0}, 8},      {{10, 0, 0, 0}, 8},     {{100, 64, 0, 0}, 10}, {{127, 0, 0, 0}, 8},
    {{169, 254, 0, 0}, 16}, {{172, 16, 0, 0}, 12},  {{192, 0, 0, 0}, 24},  {{192, 0, 2, 0}, 24},
    {{192, 88, 99, 0}, 24}, {{192, 168, 0, 0}, 16}, {{198, 18, 0, 0}, 15}, {{198, 51, 100, 0}, 24},
    {{203, 0, 113, 0}, 24}, {{224, 0, 0, 0}, 4},    {{240, 0, 0, 0}, 4},
};

struct V6Range {
    V6 prefix;
    int bits;
};

constexpr V6Range kInternalV6[] = {
    {{0x01, 0x00}, 64},              // discard-only 100::/64
    {{0x20, 0x01, 0x0d, 0xb8}, 32},  // documentation 2001:db8::/32
    {{0x20, 0x01, 0x00, 0x00}, 32},  // Teredo: a tunnel to an IPv4 address we cannot judge
    {{0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}, 48},  // local-use NAT64 64:ff9b:1::/48
    {{0xfc}, 7},                                 // unique-local
    {{0xfe, 0x80}, 10},                          // link-local
    {{0xfe, 0xc0}, 10},  // site-local (deprecated, still routed inside some sites)
    {{0xff}, 8},         // multicast
};

V4 v4_at(const V6& address, std::size_t offset) {
    return {address[offset], address[offset + 1], address[offset + 2], address[offset + 3]};
}

}  // namespace

bool is_internal_ipv4(const V4& address) {
    for (const auto& range : kInternalV4) {
        if (in_prefix(address, range.prefix, range.bits)) return true;
    }
    return false;
}

bool is_internal_ipv6(const V6& address) {
    // ::/96 holds the unspecified and loopback addresses and the deprecated IPv4-compatible form,
    // which no public site uses.
    if (in_prefix(address, V6{}, 96)) return true;
    // Forms that carry an IPv4 address are as internal as that address.
    if (in_prefix(address, V6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96) ||
        in_prefix(address, V6{0x00, 0x64, 0xff, 0x9b}, 96)) {
        return is_internal_ipv4(v4_at(address, 12));
    }
    if (in_prefix(address, V6{0x20, 0x02}, 16)) return is_internal_ipv4(v4_at(address, 2));
    for (const auto& range : kInternalV6) {
        if (in_prefix(address, range.prefix, range.bits)) return true;
    }
    return false;
}

bool is_internal_address(std::string_view address) {
    const std::string text(address);
    V4 v4{};
    if (inet_pton(AF_INET, text.c_str(), v4.data()) == 1) return is_internal_ipv4(v4);
    V6 v6{};
    if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) return is_internal_ipv6(v6);
    return true;
}

bool internal_sites_allowed() { return platform::get_env("KOVANTA_ALLOW_INTERNAL_SITES") == "1"; }

}  // namespace leadgen
