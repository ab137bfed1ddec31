#include "leadgen/net/service_urls.hpp"

#include "platform/environment.hpp"

namespace leadgen {
namespace {

std::string from_env(const char* variable, const char* fallback) {
    const auto value = platform::get_env(variable);
    std::string url = value && !value->empty() ? *value : fallback;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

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
