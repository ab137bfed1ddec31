#pragma once
// Test support for the sign-in code: the shared kovanta-fakes child, every provider address
// and both OAuth clients pointed at its doubles, and the code a consenting user would bring back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "app/services/oauth/provider.hpp"
#include "platform/environment.hpp"
#include "testing/shared_fakes.hpp"

namespace kovanta::testing {

inline constexpr const char* kTestRedirect = "http://127.0.0.1:8765/oauth/gmail/callback";

class OAuthFakesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* service : {"KOVANTA_GOOGLE_ACCOUNTS_URL", "KOVANTA_GOOGLE_OAUTH_URL",
                                    "KOVANTA_GOOGLE_USERINFO_URL", "KOVANTA_GOOGLE_API_URL",
                                    "KOVANTA_MS_LOGIN_URL", "KOVANTA_MS_GRAPH_URL"}) {
            platform::set_env(service, fakes().base_url());
        }
        platform::set_env("GOOGLE_OAUTH_CLIENT_ID", "test-google-client");
        platform::set_env("GOOGLE_OAUTH_CLIENT_SECRET", "test-google-secret");
        platform::set_env("MS_OAUTH_CLIENT_ID", "test-ms-client");
        platform::set_env("MS_OAUTH_CLIENT_SECRET", "test-ms-secret");
    }
    void SetUp() override { fakes().reset(); }

    static fakes::FakesProcess& fakes() { return shared_fakes(); }
    static oauth::Provider provider(const char* key) { return *oauth::provider(key); }

    // Follows the sign-in address as a browser would, up to the provider's redirect back to
    // `redirect`, and returns the code it carries (empty when there is none).
    static std::string consent_code(const oauth::Provider& provider,
                                    const std::string& redirect = kTestRedirect) {
        const auto url = oauth::authorize_url(provider, redirect, "test-state");
        httplib::Client client(fakes().base_url());
        const auto answer = client.Get(url.substr(fakes().base_url().size()));
        if (!answer || answer->status != 302) return "";
        const auto location = answer->get_header_value("Location");
        const auto at = location.find("code=");
        if (at == std::string::npos) return "";
        const auto end = location.find('&', at);
        return location.substr(at + 5, end == std::string::npos ? end : end - at - 5);
    }
};

}  // namespace kovanta::testing
