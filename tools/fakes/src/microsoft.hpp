#pragma once
// Double of the Microsoft identity platform (KOVANTA_MS_LOGIN_URL = the fakes' base URL) and of
// Microsoft Graph (KOVANTA_MS_GRAPH_URL = the same base URL):
//
//   GET  /{tenant}/oauth2/v2.0/authorize?client_id=&redirect_uri=&response_type=code&scope=&state=
//        → 302 to redirect_uri with `code`, `state` and `session_state`, or with `error`,
//          `error_description` and `state` when config microsoft.consent names an error
//   POST /{tenant}/oauth2/v2.0/token   form: client_id, client_secret, grant_type =
//        authorization_code (code, redirect_uri) | refresh_token (refresh_token, scope)
//        → {"token_type", "scope", "expires_in", "ext_expires_in", "access_token",
//           "refresh_token" (when the scope holds offline_access; a new one on every refresh)}
//        errors: {"error", "error_description": "AADSTS…", "error_codes", "timestamp", "trace_id",
//        "correlation_id"}: 400 unauthorized_client (unknown client), 401 invalid_client (secret),
//        400 invalid_request, invalid_grant, invalid_scope, unsupported_grant_type
//   GET  /v1.0/me            Bearer → {"id", "displayName", "mail", "userPrincipalName", ...}
//   POST /v1.0/me/sendMail   Bearer, {"message": {"subject", "body", "toRecipients"},
//        "saveToSentItems"} → 202 without body; 401 InvalidAuthenticationToken, 403
//        ErrorAccessDenied without Mail.Send, 400 for a body without message or recipients
//
// Any {tenant} is accepted. Config microsoft: client_id ("test-ms-client"), client_secret
// ("test-ms-secret"), user (merged over {"displayName", "mail": "user@example.com",
// "userPrincipalName": "user@example.com"}; an empty "mail" is sent as null, as Graph does for an
// account without a mailbox), redirect_uris, consent, refresh_tokens (token → address, or
// {"email", "scope"}). Old refresh tokens stay valid after rotation; codes work once.
#include <httplib.h>

#include "scenario.hpp"

namespace fakes {

void mount_microsoft(httplib::Server& server, Scenario& scenario);

}  // namespace fakes
