/*
 * Gives the base URL of each outside service: the built-in host, or the value of an environment
 * variable when one is set and accepted. The public functions differ only in variable and host and
 * share from_env, which asks honoured_override and strips trailing slashes. Nothing is cached, so
 * a change of the environment shows at the next call. ignored_service_overrides applies the same
 * rule to find values that were set but not used.
 */
#include "leadgen/net/service_urls.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/test_hooks.hpp"

namespace leadgen {
namespace {

// Must name each variable read by the functions below. One left out would still work as an
// override, but its refusal would go unreported.
constexpr const char* kServiceVariables[] = {
    "KOVANTA_SERPER_URL",       "KOVANTA_BRAVE_URL",      "KOVANTA_GOOGLE_CSE_URL",
    "KOVANTA_GEMINI_URL",       "KOVANTA_NTA_URL",        "KOVANTA_GOOGLE_ACCOUNTS_URL",
    "KOVANTA_GOOGLE_OAUTH_URL", "KOVANTA_GOOGLE_API_URL", "KOVANTA_GOOGLE_USERINFO_URL",
    "KOVANTA_MS_LOGIN_URL",     "KOVANTA_MS_GRAPH_URL",   "KOVANTA_RELEASE_URL"};

bool is_plain_http(const std::string& url) {
    constexpr std::string_view kHttp = "http://";
    return url.size() >= kHttp.size() &&
           std::equal(kHttp.begin(), kHttp.end(), url.begin(), [](char a, char b) {
               // Only the URL's character is lowered, as the constant already is. The cast is
               // needed because std::tolower is undefined for negative char values.
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// The override when set, unless it is plain http outside a test build: these services receive
// API keys, client secrets and refresh tokens, which must not cross the network unencrypted.
std::optional<std::string> honoured_override(const char* variable) {
    auto value = platform::get_env(variable);
    // An empty variable counts as not set, so it neither replaces the host nor is reported as
    // ignored.
    if (!value || value->empty()) return std::nullopt;
    if (is_plain_http(*value) && !platform::test_hooks_built()) return std::nullopt;
    return value;
}

std::string from_env(const char* variable, const char* fallback) {
    std::string url = honoured_override(variable).value_or(fallback);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

// Returns the names of the variables, not their values, in the order of the list above.
std::vector<std::string> ignored_service_overrides() {
    std::vector<std::string> ignored;
    for (const char* variable : kServiceVariables) {
        const auto value = platform::get_env(variable);
        if (value && !value->empty() && !honoured_override(variable)) ignored.push_back(variable);
    }
    return ignored;
}

std::string serper_base_url() {
    return from_env("KOVANTA_SERPER_URL", "https://google.serper.dev");
}
std::string brave_base_url() {
    return from_env("KOVANTA_BRAVE_URL", "https://api.search.brave.com");
}
std::string google_cse_base_url() {
    return from_env("KOVANTA_GOOGLE_CSE_URL", "https://www.googleapis.com");
}
std::string gemini_base_url() {
    return from_env("KOVANTA_GEMINI_URL", "https://generativelanguage.googleapis.com");
}
std::string nta_base_url() {
    return from_env("KOVANTA_NTA_URL", "https://api.houjin-bangou.nta.go.jp");
}
std::string google_accounts_base_url() {
    return from_env("KOVANTA_GOOGLE_ACCOUNTS_URL", "https://accounts.google.com");
}
std::string google_oauth_base_url() {
    return from_env("KOVANTA_GOOGLE_OAUTH_URL", "https://oauth2.googleapis.com");
}
std::string google_api_base_url() {
    return from_env("KOVANTA_GOOGLE_API_URL", "https://gmail.googleapis.com");
}
std::string google_userinfo_base_url() {
    return from_env("KOVANTA_GOOGLE_USERINFO_URL", "https://openidconnect.googleapis.com");
}
std::string ms_login_base_url() {
    return from_env("KOVANTA_MS_LOGIN_URL", "https://login.microsoftonline.com");
}
std::string ms_graph_base_url() {
    return from_env("KOVANTA_MS_GRAPH_URL", "https://graph.microsoft.com");
}
std::string release_base_url() {
    return from_env("KOVANTA_RELEASE_URL", "https://releases.kovanta.jp");
}

}  // namespace leadgen
