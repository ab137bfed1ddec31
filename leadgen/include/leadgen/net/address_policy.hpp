#pragma once
// Which network addresses a company web site may have. Site addresses come from outside input
// (listings, search hits, news, CSV rows, redirects), so a name that resolves to this machine or
// the user's own network must not turn the scraper inward. Pure functions; safe from any thread.
#include <array>
#include <cstdint>
#include <string_view>

namespace leadgen {

// Whether an IPv4 address (network byte order) is not a public unicast address: "this network"
// 0/8, private 10/8, 172.16/12 and 192.168/16, shared 100.64/10, loopback 127/8, link-local
// 169.254/16, protocol assignments 192.0.0/24, documentation and benchmarking ranges, the old 6to4
// relay, multicast 224/4, reserved 240/4 and broadcast.
bool is_internal_ipv4(const std::array<std::uint8_t, 4>& address);

// The same for IPv6: unspecified, loopback, multicast, link-local, site-local, unique-local,
// documentation, discard and Teredo addresses, and any address that carries an IPv4 address
// (IPv4-mapped, IPv4-compatible, NAT64 well-known prefix, 6to4) whose IPv4 address is internal.
bool is_internal_ipv6(const std::array<std::uint8_t, 16>& address);

// The same for an address in text ("10.0.0.1", "::ffff:127.0.0.1"). Text that is not an IPv4 or
// IPv6 address counts as internal, so an unreadable address is never trusted.
bool is_internal_address(std::string_view address);

// The test switch KOVANTA_ALLOW_INTERNAL_SITES: "1" lets site fetches reach internal addresses,
// so tests can serve fixture sites on loopback. The product never sets it. Read at each call.
bool internal_sites_allowed();

}  // namespace leadgen
