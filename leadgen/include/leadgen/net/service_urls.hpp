#pragma once
// Base addresses of the outside services: scheme and host (and port), no trailing slash. Each is
// read from its environment variable at every call, so tests and demos can point a service at a
// local double; an unset or empty variable gives the real host, and so does a plain http address
// outside a test build (platform/test_hooks.hpp). Safe from any thread as long as nobody changes
// the environment concurrently.
#include <string>
#include <vector>

namespace leadgen {

std::string serper_base_url();           // KOVANTA_SERPER_URL: search, places, news, account
std::string brave_base_url();            // KOVANTA_BRAVE_URL
std::string google_cse_base_url();       // KOVANTA_GOOGLE_CSE_URL
std::string gemini_base_url();           // KOVANTA_GEMINI_URL
std::string nta_base_url();              // KOVANTA_NTA_URL: corporate-number Web-API
std::string google_accounts_base_url();  // KOVANTA_GOOGLE_ACCOUNTS_URL: sign-in page
std::string google_oauth_base_url();     // KOVANTA_GOOGLE_OAUTH_URL: token endpoint
std::string google_api_base_url();       // KOVANTA_GOOGLE_API_URL: Gmail API
std::string google_userinfo_base_url();  // KOVANTA_GOOGLE_USERINFO_URL: OpenID user information
std::string ms_login_base_url();         // KOVANTA_MS_LOGIN_URL: Microsoft identity platform
std::string ms_graph_base_url();         // KOVANTA_MS_GRAPH_URL: Microsoft Graph
std::string release_base_url();          // KOVANTA_RELEASE_URL: update server of the shell

// The variables above that are set but ignored (plain http outside a test build).
std::vector<std::string> ignored_service_overrides();

}  // namespace leadgen
