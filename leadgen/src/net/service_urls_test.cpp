/*
 * Checks for each service URL function that it returns its own host by default and follows its own
 * environment variable. The table pairs function, variable and host, so a mix-up between two
 * services shows as a failure. The variables of the real process are changed and put back
 * afterwards.
 */
#include "leadgen/net/service_urls.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace leadgen {
namespace {

TEST(ServiceUrls, EnvironmentOverridesTheRealHostAtEachCall) {
    const struct {
        std::string (*base_url)();
        const char* variable;
        const char* real_host;
    } cases[] = {
        {serper_base_url, "KOVANTA_SERPER_URL", "https://google.serper.dev"},
        {brave_base_url, "KOVANTA_BRAVE_URL", "https://api.search.brave.com"},
        {google_cse_base_url, "KOVANTA_GOOGLE_CSE_URL", "https://www.googleapis.com"},
        {gemini_base_url, "KOVANTA_GEMINI_URL", "https://generativelanguage.googleapis.com"},
        {nta_base_url, "KOVANTA_NTA_URL", "https://api.houjin-bangou.nta.go.jp"},
        {google_accounts_base_url, "KOVANTA_GOOGLE_ACCOUNTS_URL", "https://accounts.google.com"},
        {google_oauth_base_url, "KOVANTA_GOOGLE_OAUTH_URL", "https://oauth2.googleapis.com"},
        {google_api_base_url, "KOVANTA_GOOGLE_API_URL", "https://gmail.googleapis.com"},
        {google_userinfo_base_url, "KOVANTA_GOOGLE_USERINFO_URL",
         "https://openidconnect.googleapis.com"},
        {ms_login_base_url, "KOVANTA_MS_LOGIN_URL", "https://login.microsoftonline.com"},
        {ms_graph_base_url, "KOVANTA_MS_GRAPH_URL", "https://graph.microsoft.com"},
        {release_base_url, "KOVANTA_RELEASE_URL", "https://releases.kovanta.jp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const char* before = getenv(c.variable);
        // Copied because the changes below may invalidate the pointer from getenv. From here on,
        // before only tells whether the variable was set.
        const std::string saved = before ? before : "";
        unsetenv(c.variable);
        EXPECT_EQ(c.base_url(), c.real_host);
        // Empty must behave like unset.
        setenv(c.variable, "", 1);
        EXPECT_EQ(c.base_url(), c.real_host);
        // Changed within the same process, so a value cached by the earlier calls would fail here.
        // The plain http address is accepted only in a build with test hooks.
        setenv(c.variable, "http://127.0.0.1:8123/", 1);
        EXPECT_EQ(c.base_url(), "http://127.0.0.1:8123");
        // Restores an empty variable as empty and a missing one as missing.
        if (before) {
            setenv(c.variable, saved.c_str(), 1);
        } else {
            unsetenv(c.variable);
        }
    }
}

}  // namespace
}  // namespace leadgen
