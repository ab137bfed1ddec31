#pragma once
// Double of Google sign-in, OAuth 2.0, OpenID user information and the Gmail send call. Each of
// KOVANTA_GOOGLE_ACCOUNTS_URL, KOVANTA_GOOGLE_OAUTH_URL, KOVANTA_GOOGLE_USERINFO_URL and
// KOVANTA_GOOGLE_API_URL is the fakes' base URL:
//
//   GET  /o/oauth2/v2/auth?client_id=&redirect_uri=&response_type=code&scope=&state=&access_type=
//        → 302 to redirect_uri with `code`, `state` and `scope` (consent is given at once), or with
//          `error` and `state` when config google.consent names an error (e.g. "access_denied")
//   POST /token   form: client_id, client_secret, grant_type = authorization_code (code,
//        redirect_uri) | refresh_token (refresh_token, scope?)
//        → {"access_token", "expires_in", "scope", "token_type", "refresh_token"?}
//        errors: {"error", "error_description"}: 401 invalid_client, 400 invalid_request,
//        invalid_grant ("Token has been expired or revoked." for an unknown refresh token),
//        redirect_uri_mismatch, invalid_scope, unsupported_grant_type
//   GET  /v1/userinfo   Bearer → {"sub", "email", "email_verified"}; 401 for an unknown token
//   POST /gmail/v1/users/{me|address}/messages/send   Bearer, {"raw": URL-safe Base64 MIME}
//        → {"id", "threadId", "labelIds": ["SENT"]}; 401 unknown token, 403 when the grant lacks
//          a sending scope, 400 when `raw` is missing, not URL-safe Base64 or names no recipient
//
// Config google: client_id ("test-google-client"), client_secret ("test-google-secret"),
// email (the account that consents, "user@example.com"), redirect_uris (when set, the only
// accepted ones), consent, no_refresh_token (the code answer leaves the refresh token out, as
// when consent was not asked again), refresh_tokens (sign-ins made before the test: token →
// address, or {"email", "scope"}). A refresh token is handed out for access_type=offline and is
// never rotated, as Google does; codes work once.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_google_oauth(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
