/*
 * Assembles a provider's settings from the environment and the service base URLs, and turns them
 * into the address where a user starts signing in. Settings are rebuilt on each call, so nothing
 * is cached or shared. A known key yields a Provider even when its client values are missing;
 * those fields are then empty, and available() tells the difference.
 */
#include "app/services/oauth/provider.hpp"

#include <curl/curl.h>

#include <memory>

#include "leadgen/net/service_urls.hpp"
#include "platform/environment.hpp"

namespace kovanta::oauth {

namespace {

std::string env(const char* name) { return platform::get_env(name).value_or(""); }

Provider gmail() {
    Provider p;
    p.key = "gmail";
    p.label = "Gmail";
    p.client_id = env("GOOGLE_OAUTH_CLIENT_ID");
    p.client_secret = env("GOOGLE_OAUTH_CLIENT_SECRET");
    p.auth_url = leadgen::google_accounts_base_url() + "/o/oauth2/v2/auth";
    p.token_url = leadgen::google_oauth_base_url() + "/token";
    p.scopes = "openid email https://www.googleapis.com/auth/gmail.send";
    // Google hands out a refresh token for offline access, and asking for consent again makes it
    // do so on a repeated sign-in too.
    p.extra_auth = {
        {"access_type", "offline"}, {"prompt", "consent"}, {"include_granted_scopes", "true"}};
    p.profile_url = leadgen::google_userinfo_base_url() + "/v1/userinfo";
    p.send_url = leadgen::google_api_base_url() + "/gmail/v1/users/me/messages/send";
    return p;
}

// Without MS_OAUTH_TENANT the paths run through "common", Microsoft's endpoint for accounts of any
// organisation, for example "/common/oauth2/v2.0/token".
Provider m365() {
    std::string tenant = env("MS_OAUTH_TENANT");
    if (tenant.empty()) tenant = "common";
    const std::string identity = leadgen::ms_login_base_url() + "/" + tenant + "/oauth2/v2.0";
    Provider p;
    p.key = "m365";
    p.label = "Microsoft 365";
    p.client_id = env("MS_OAUTH_CLIENT_ID");
    p.client_secret = env("MS_OAUTH_CLIENT_SECRET");
    p.auth_url = identity + "/authorize";
    p.token_url = identity + "/token";
    // Microsoft grants a refresh token through the offline_access scope, where Google uses a query
    // parameter.
    p.scopes = "offline_access openid email User.Read Mail.Send";
    p.extra_auth = {{"prompt", "select_account"}};
    p.profile_url = leadgen::ms_graph_base_url() + "/v1.0/me";
    p.send_url = leadgen::ms_graph_base_url() + "/v1.0/me/sendMail";
    return p;
}

// Percent-encodes a name or value, so "openid email" becomes "openid%20email". The result belongs
// to curl and goes back through curl_free; a failed escape yields an empty string.
std::string form_escape(const std::string& text) {
    // libcurl ignores the handle argument; escaping needs no connection.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size())), curl_free);
    return escaped ? escaped.get() : "";
}

}  // namespace

std::optional<Provider> provider(std::string_view key) {
    if (key == "gmail") return gmail();
    if (key == "m365") return m365();
    return std::nullopt;
}

bool oauth_client_available(std::string_view key) {
    const auto p = provider(key);
    return p && p->available();
}

// OAuth requires the token request to repeat the redirect address of the sign-in exactly, so both
// should be built here.
std::string redirect_uri(const std::string& local_base_url, std::string_view key) {
    return local_base_url + "/oauth/" + std::string(key) + "/callback";
}

// The client secret is left out because this URL passes through the user's browser. The provider
// returns `state` unchanged, which lets the callback be matched to its sign-in.
std::string authorize_url(const Provider& provider, const std::string& redirect,
                          const std::string& state) {
    std::vector<std::pair<std::string, std::string>> query = {{"client_id", provider.client_id},
                                                              {"redirect_uri", redirect},
                                                              {"response_type", "code"},
                                                              {"scope", provider.scopes},
                                                              {"state", state}};
    query.insert(query.end(), provider.extra_auth.begin(), provider.extra_auth.end());
    std::string url = provider.auth_url + "?";
    for (size_t i = 0; i < query.size(); ++i) {
        if (i) url += "&";
        url += form_escape(query[i].first) + "=" + form_escape(query[i].second);
    }
    return url;
}

}  // namespace kovanta::oauth
