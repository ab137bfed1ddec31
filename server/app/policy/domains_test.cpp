/*
 * Pins down domain_of with a table of mail addresses, web addresses and texts that yield nothing.
 */
#include "app/policy/domains.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

TEST(DomainOf, MailAndWebAddresses) {
    const struct {
        const char* text;
        const char* domain;
    } cases[] = {
        {"info@Example.CO.JP", "example.co.jp"},
        {"a@b@Sub.Example.jp", "sub.example.jp"},
        {"https://www.example.co.jp/company/", "example.co.jp"},
        {"http://WWW.Example.com:8080/x?y#z", "example.com"},
        {"https://user:pw@shop.example.com/", "shop.example.com"},
        {"https://www2.example.com", "www2.example.com"},
        {"https://wwwexample.com", "wwwexample.com"},
        {"//cdn.example.net/a", "cdn.example.net"},
        {"example.com", ""},
        {"www.example.com/about", ""},
        {"https://example.com/contact?mail=a@b.jp", "example.com"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(domain_of(c.text), c.domain) << c.text;
}

}  // namespace
}  // namespace kovanta
