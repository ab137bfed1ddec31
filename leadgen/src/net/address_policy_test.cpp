/*
 * Checks the address policy with tables: which address texts count as internal, and which
 * environment value lifts the ban on internal sites. The first test passes plain text, so no name
 * lookup takes part and a host name such as localhost counts as internal because it does not parse
 * as an address.
 */
#include "leadgen/net/address_policy.hpp"

#include <gtest/gtest.h>

#include "testing/scoped_env.hpp"

namespace leadgen {
namespace {

TEST(AddressPolicy, InternalAndPublicAddresses) {
    const struct {
        const char* address;
        bool internal;
    } cases[] = {
        // IPv4: every internal range at its edges, and public neighbours.
        {"0.0.0.0", true},
        {"10.255.255.255", true},
        {"100.64.0.1", true},
        {"100.127.255.255", true},
        {"100.128.0.1", false},
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"169.254.169.254", true},
        {"172.15.255.255", false},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"192.0.0.8", true},
        {"192.0.2.1", true},
        {"192.168.1.1", true},
        {"198.18.0.1", true},
        {"198.19.255.255", true},
        {"198.20.0.1", false},
        {"203.0.113.9", true},
        {"224.0.0.1", true},
        {"239.255.255.250", true},
        {"240.0.0.1", true},
        {"255.255.255.255", true},
        {"8.8.8.8", false},
        {"133.242.0.1", false},
        {"223.255.255.255", false},
        // IPv6.
        {"::", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:7f00:1", true},
        {"::ffff:10.1.2.3", true},
        {"::ffff:8.8.8.8", false},
        {"::127.0.0.1", true},
        {"64:ff9b::a00:1", true},  // NAT64 of 10.0.0.1
        {"64:ff9b::808:808", false},
        {"64:ff9b:1::1", true},
        {"2002:7f00:1::1", true},  // 6to4 of 127.0.0.1
        {"2002:808:808::1", false},
        {"2001:db8::1", true},
        {"2001:0:4136:e378::1", true},
        {"100::1", true},
        {"fc00::1", true},
        {"fdff:ffff::1", true},
        {"fe80::1", true},
        {"febf::1", true},
        {"fec0::1", true},
        {"ff02::1", true},
        {"2400:cb00::1", false},
        {"2001:4860:4860::8888", false},
        // Not an address at all: never trusted.
        {"", true},
        {"localhost", true},
        {"127.0.0.1.example.jp", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_internal_address(c.address), c.internal) << c.address;
    }
}

TEST(AddressPolicy, TestSwitchIsOnlyTheValueOne) {
    // "11" shows that the whole value is compared and not just its first character.
    for (const char* value : {"0", "", "true", "yes", "11"}) {
        kovanta::testing::ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", value);
        EXPECT_FALSE(internal_sites_allowed()) << value;
    }
    kovanta::testing::ScopedEnv env("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    EXPECT_TRUE(internal_sites_allowed());
}

}  // namespace
}  // namespace leadgen
