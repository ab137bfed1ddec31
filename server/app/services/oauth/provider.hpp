#pragma once
// The two mail providers a tenant can sign in with, "gmail" and "m365": their OAuth clients (from
// the environment, read at each call), endpoints and scopes. Endpoint hosts come from the
// KOVANTA_…_URL overrides of leadgen/net/service_urls.hpp. Safe from any thread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovanta::oauth {

struct Provider {
    std::string key;    // "gmail" or "m365"
    std::string label;  // "Gmail" or "Microsoft 365", as the user sees it
    std::string client_id;
    std::string client_secret;
    std::string auth_url;
    std::string token_url;
    std::string scopes;
    std::vector<std::pair<std::string, std::string>> extra_auth;
    std::string profile_url;  // where the signed-in address is read
    std::string send_url;     // Gmail messages.send or Graph sendMail

    // Both client values are set.
    bool available() const { return !client_id.empty() && !client_secret.empty(); }
};

// Nothing for a key other than "gmail" and "m365".
std::optional<Provider> provider(std::string_view key);

// True when `key` names a provider whose OAuth client is configured.
bool oauth_client_available(std::string_view key);

// Our own return address for `key`: `local_base_url` + "/oauth/" + key + "/callback". Never taken
// from a request, so a sign-in can only come back to this server.
std::string redirect_uri(const std::string& local_base_url, std::string_view key);

// auth_url + "?" + client_id, redirect_uri, response_type=code, scope, state, then extra_auth,
// each form-encoded, in that order.
std::string authorize_url(const Provider& provider, const std::string& redirect,
                          const std::string& state);

}  // namespace kovanta::oauth
