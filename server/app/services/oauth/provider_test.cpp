/*
 * Builds the sign-in address for both providers and compares the whole query string, which pins
 * the order of the parameters and their percent-encoding as well as their values.
 */
#include "app/services/oauth/provider.hpp"

#include <gtest/gtest.h>

namespace kovanta::oauth {
namespace {

// Without a "?" find gives npos, and npos + 1 wraps to 0, so the whole address comes back and the
// comparison fails visibly.
std::string query_of(const std::string& url) { return url.substr(url.find('?') + 1); }

TEST(AuthorizeUrl, CarriesTheClientOurReturnAddressTheScopesAndTheStateInOrder) {
    const struct {
        const char* key;
        const char* path;
        std::string query;
    } cases[] = {
        {"gmail", "/o/oauth2/v2/auth",
         "client_id=cid%2B1&redirect_uri=http%3A%2F%2F127.0.0.1%3A8765%2Foauth%2Fgmail%2Fcallback"
         "&response_type=code&scope=openid%20email%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2F"
         "gmail.send&state=a.b-c_d&access_type=offline&prompt=consent&include_granted_scopes=true"},
        {"m365", "/oauth2/v2.0/authorize",
         "client_id=cid%2B1&redirect_uri=http%3A%2F%2F127.0.0.1%3A8765%2Foauth%2Fm365%2Fcallback"
         "&response_type=code&scope=offline_access%20openid%20email%20User.Read%20Mail.Send"
         "&state=a.b-c_d&prompt=select_account"},
    };
    for (const auto& c : cases) {
        auto p = *provider(c.key);
        // The plus has to arrive as %2B, because a bare "+" in a query is commonly read as a
        // space.
        p.client_id = "cid+1";
        const auto url = authorize_url(p, redirect_uri("http://127.0.0.1:8765", c.key), "a.b-c_d");
        EXPECT_EQ(url.substr(0, url.find('?')), p.auth_url) << c.key;
        // Only the path is fixed here; the host is left open.
        EXPECT_TRUE(p.auth_url.ends_with(c.path)) << p.auth_url;
        EXPECT_EQ(query_of(url), c.query) << c.key;
    }
    // An unknown key gives an empty result, not an exception.
    EXPECT_FALSE(provider("smtp"));
}

}  // namespace
}  // namespace kovanta::oauth
