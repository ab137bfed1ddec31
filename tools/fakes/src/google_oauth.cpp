/*
 * Plays the path from consent to sending mail, with OAuthGrants as the memory between calls. The
 * consent route records a grant under a code, the token route trades that code or a refresh token
 * for an access token, and the user and mail routes find the grant again from the bearer token.
 * What a token may do therefore depends on the scope and address stored with its grant. Client
 * settings are read from the scenario on each request, and a scenario reset clears the grants.
 */
#include "google_oauth.hpp"

#include <memory>
#include <string>

#include "double_support.hpp"
#include "oauth_grants.hpp"

namespace fakes {
namespace {

constexpr const char* kDefaultClientId = "test-google-client";
constexpr const char* kDefaultSecret = "test-google-secret";
constexpr const char* kDefaultEmail = "user@example.com";
// Passed to seeded_grant for refresh tokens that come from config. It includes gmail.send, so a
// grant with this scope can send mail.
constexpr const char* kSeededScope = "openid email https://www.googleapis.com/auth/gmail.send";
constexpr const char* kGmailService = "gmail.googleapis.com";
// In seconds, and only reported to the client: the calls that issue tokens are not given it.
constexpr int kTokenLifetime = 3599;

// Any of these lets a grant send mail through Gmail.
constexpr const char* kSendingScopes[] = {
    "https://www.googleapis.com/auth/gmail.send", "https://www.googleapis.com/auth/gmail.compose",
    "https://www.googleapis.com/auth/gmail.modify", "https://mail.google.com/"};

// OAuth errors are flat objects with two strings. The Gmail route answers with google_api_error
// instead, so a client has to read the two kinds differently.
void token_error(httplib::Response& res, int status, const std::string& error,
                 const std::string& description) {
    send_json(res, status, {{"error", error}, {"error_description", description}});
}

// The order of the checks decides how a failure is shown. Until the redirect URI has been matched
// nothing may be sent to it, so those errors are pages with a status; a missing scope is shown as
// a page too. An unsupported response type and a refused consent go back to the client application
// as a redirect with error and state.
void authorize(Scenario& scenario, OAuthGrants& grants, const httplib::Request& req,
               httplib::Response& res) {
    const auto config = service_config(scenario, "google");
    const std::string redirect_uri = req.get_param_value("redirect_uri");
    const std::string scope = req.get_param_value("scope");
    const std::string state = req.get_param_value("state");
    if (req.get_param_value("client_id") != text_setting(config, "client_id", kDefaultClientId)) {
        send_page(res, 401, "Error 401: invalid_client", "The OAuth client was not found.");
        return;
    }
    if (redirect_uri.empty()) {
        send_page(res, 400, "Error 400: invalid_request",
                  "Missing required parameter: redirect_uri");
        return;
    }
    // When config has no redirect_uris, a null value is passed, which stands for no restriction.
    if (!allowed_by(config.value("redirect_uris", nlohmann::json()), redirect_uri)) {
        send_page(res, 400, "Error 400: redirect_uri_mismatch",
                  "The redirect URI in the request does not match the ones authorized for the "
                  "OAuth client.");
        return;
    }
    if (scope.empty()) {
        send_page(res, 400, "Error 400: invalid_request", "Missing required parameter: scope");
        return;
    }
    if (req.get_param_value("response_type") != "code") {
        res.set_redirect(
            with_query(redirect_uri, {{"error", "unsupported_response_type"}, {"state", state}}));
        return;
    }
    // Empty means that consent is given. Other text becomes the error code of the redirect as it
    // is, so a test can choose its refusal.
    const std::string refusal = text_setting(config, "consent", "");
    if (!refusal.empty()) {
        res.set_redirect(with_query(redirect_uri, {{"error", refusal}, {"state", state}}));
        return;
    }
    // Client id and redirect URI are kept because the token route compares both with its own
    // parameters. The account is fixed at this point: changing email in config later does not
    // alter a grant already made.
    const OAuthGrant grant{req.get_param_value("client_id"), redirect_uri, scope,
                           text_setting(config, "email", kDefaultEmail),
                           req.get_param_value("access_type") == "offline"};
    res.set_redirect(with_query(
        redirect_uri, {{"state", state}, {"code", grants.issue_code(grant)}, {"scope", scope}}));
}

// The access token gets the grant's scope as passed, so a caller that wants a narrower one must
// change grant.scope first. A refresh passes with_refresh as false, and the client goes on using
// the refresh token it has.
void answer_tokens(OAuthGrants& grants, const OAuthGrant& grant, bool with_refresh,
                   httplib::Response& res) {
    nlohmann::json answer = {{"access_token", grants.issue_access_token(grant)},
                             {"expires_in", kTokenLifetime},
                             {"scope", grant.scope},
                             {"token_type", "Bearer"}};
    if (with_refresh) answer["refresh_token"] = grants.issue_refresh_token(grant);
    send_json(res, 200, answer);
}

// Client id and secret are checked before the grant type, so bad credentials answer 401 whatever
// else is wrong with the form.
void token(Scenario& scenario, OAuthGrants& grants, const httplib::Request& req,
           httplib::Response& res) {
    const auto config = service_config(scenario, "google");
    const std::string client_id = req.get_param_value("client_id");
    if (client_id != text_setting(config, "client_id", kDefaultClientId)) {
        token_error(res, 401, "invalid_client", "The OAuth client was not found.");
        return;
    }
    if (req.get_param_value("client_secret") !=
        text_setting(config, "client_secret", kDefaultSecret)) {
        token_error(res, 401, "invalid_client", "Unauthorized");
        return;
    }
    const std::string grant_type = req.get_param_value("grant_type");
    if (grant_type == "authorization_code") {
        const std::string code = req.get_param_value("code");
        if (code.empty()) {
            return token_error(res, 400, "invalid_request", "Missing required parameter: code");
        }
        // The code is redeemed before the comparisons because the client id and redirect URI to
        // compare with are stored in its grant.
        const auto grant = grants.redeem_code(code);
        if (!grant || grant->client_id != client_id) {
            return token_error(res, 400, "invalid_grant", "Malformed auth code.");
        }
        if (grant->redirect_uri != req.get_param_value("redirect_uri")) {
            return token_error(res, 400, "redirect_uri_mismatch", "Bad Request");
        }
        // Two conditions must hold for a refresh token. With access_type=offline but
        // no_refresh_token set to true, the client still gets an access token, only without
        // refresh_token.
        return answer_tokens(grants, *grant,
                             grant->offline && !config.value("no_refresh_token", false), res);
    }
    if (grant_type == "refresh_token") {
        const std::string refresh = req.get_param_value("refresh_token");
        if (refresh.empty()) {
            return token_error(res, 400, "invalid_request",
                               "Missing required parameter: refresh_token");
        }
        auto grant = grants.refresh_grant(refresh);
        if (!grant) {
            // Tokens issued during this run are looked up first; config is the fallback. The
            // caller's client id is handed over because a config entry names only an address and a
            // scope.
            grant = seeded_grant(config.value("refresh_tokens", nlohmann::json()), refresh,
                                 client_id, kSeededScope);
            if (grant && grant->email.empty()) {
                grant->email = text_setting(config, "email", kDefaultEmail);
            }
        }
        if (!grant || grant->client_id != client_id) {
            return token_error(res, 400, "invalid_grant", "Token has been expired or revoked.");
        }
        const std::string scope = req.get_param_value("scope");
        if (!scope.empty()) {
            // A refresh may narrow the scope but not widen it. From a grant of "openid email",
            // asking for "email" gives a token with "email" alone, while asking for gmail.send
            // answers invalid_scope. Leaving scope out keeps the whole grant.
            if (!scope_covers(grant->scope, scope)) {
                return token_error(res, 400, "invalid_scope", "Bad Request");
            }
            grant->scope = scope;
        }
        return answer_tokens(grants, *grant, false, res);
    }
    token_error(res, 400, "unsupported_grant_type", "Invalid grant_type: " + grant_type);
}

// Empty both when the request carries no token and when the token is unknown; the callers answer
// the two cases alike.
std::optional<OAuthGrant> bearer_grant(const OAuthGrants& grants, const httplib::Request& req) {
    const std::string token = bearer_token(req);
    if (token.empty()) return std::nullopt;
    return grants.access_grant(token);
}

void userinfo(const OAuthGrants& grants, const httplib::Request& req, httplib::Response& res) {
    const auto grant = bearer_grant(grants, req);
    if (!grant) return token_error(res, 401, "invalid_request", "Invalid Credentials");
    // sub is derived from the address, so the same account keeps the same id across sign-ins and
    // tokens.
    send_json(res, 200,
              {{"sub", std::to_string(stable_hash(grant->email))},
               {"email", grant->email},
               {"email_verified", true}});
}

// True when the header section of the message names at least one recipient.
bool has_recipient(const std::string& message) {
    // The headers end at a blank line, looked for with CRLF endings first and then with bare LF.
    // If neither is found, substr receives npos and the whole message counts as headers.
    std::size_t end = message.find("\r\n\r\n");
    if (end == std::string::npos) end = message.find("\n\n");
    const std::string headers = message.substr(0, end);
    std::string field;
    // Expects one complete field. The name is compared in lower case because mail field names
    // ignore case, and the "@" is sought only after the colon. The empty field that the loop
    // starts with has no colon and gives false.
    auto names_recipient = [](std::string line) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return (name == "to" || name == "cc" || name == "bcc") &&
               line.find('@', colon) != std::string::npos;
    };
    std::size_t start = 0;
    while (start <= headers.size()) {
        std::size_t stop = headers.find('\n', start);
        if (stop == std::string::npos) stop = headers.size();
        std::string line = headers.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            field += line;  // a folded continuation
        } else {
            if (names_recipient(field)) return true;
            field = line;
        }
        // On the last line stop equals headers.size(), so start moves past the size and the loop
        // ends.
        start = stop + 1;
    }
    // The last field has no successor to trigger the test inside the loop.
    return names_recipient(field);
}

bool may_send(const OAuthGrant& grant) {
    for (const char* scope : kSendingScopes) {
        if (scope_covers(grant.scope, scope)) return true;
    }
    return false;
}

// Token, scope, mailbox, body, encoding and recipient are checked in that order, and the first
// failure is the one answered. An accepted message gets an id but is neither delivered nor kept.
void send_message(const OAuthGrants& grants, const httplib::Request& req, httplib::Response& res) {
    const auto grant = bearer_grant(grants, req);
    if (!grant) {
        send_json(res, 401,
                  google_api_error(401, "UNAUTHENTICATED",
                                   "Request had invalid authentication credentials. Expected OAuth "
                                   "2 access token, login cookie or other valid authentication "
                                   "credential."));
        return;
    }
    if (!may_send(*grant)) {
        send_json(res, 403,
                  google_api_error(403, "PERMISSION_DENIED",
                                   "Request had insufficient authentication scopes.",
                                   "ACCESS_TOKEN_SCOPE_INSUFFICIENT", kGmailService));
        return;
    }
    const std::string user = req.matches[1].str();
    if (user != "me" && user != grant->email) {
        send_json(
            res, 403,
            google_api_error(403, "PERMISSION_DENIED", "Delegation denied for " + grant->email));
        return;
    }
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // it ends in the same 400 as a missing raw.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("raw") || !body["raw"].is_string() ||
        body["raw"].get<std::string>().empty()) {
        send_json(res, 400,
                  google_api_error(400, "INVALID_ARGUMENT",
                                   "'raw' RFC822 payload message string or uploading message via "
                                   "/upload/* URL required"));
        return;
    }
    const auto message = decode_base64url(body["raw"].get<std::string>());
    if (!message) {
        send_json(res, 400,
                  google_api_error(400, "INVALID_ARGUMENT",
                                   "Invalid value at 'message.raw' (TYPE_BYTES), Base64 decoding "
                                   "failed"));
        return;
    }
    if (!has_recipient(*message)) {
        send_json(res, 400,
                  google_api_error(400, "INVALID_ARGUMENT", "Recipient address required"));
        return;
    }
    // One id serves for message and thread, as for a mail that starts a new thread.
    const std::string id = random_hex(16);
    send_json(res, 200, {{"id", id}, {"threadId", id}, {"labelIds", {"SENT"}}});
}

}  // namespace

void mount_google_oauth(httplib::Server& server, Scenario& scenario) {
    // The handlers and the reset callback share ownership of the store, so it lives on after this
    // function returns. scenario is held by reference and must outlive the handlers.
    auto grants = std::make_shared<OAuthGrants>();
    scenario.on_reset([grants] { grants->clear(); });
    server.Get("/o/oauth2/v2/auth",
               [&scenario, grants](const httplib::Request& req, httplib::Response& res) {
                   authorize(scenario, *grants, req, res);
               });
    server.Post("/token", [&scenario, grants](const httplib::Request& req, httplib::Response& res) {
        token(scenario, *grants, req, res);
    });
    server.Get("/v1/userinfo", [grants](const httplib::Request& req, httplib::Response& res) {
        userinfo(*grants, req, res);
    });
    // The capture group is one path segment, which send_message reads as the mailbox.
    server.Post(R"(/gmail/v1/users/([^/]+)/messages/send)",
                [grants](const httplib::Request& req, httplib::Response& res) {
                    send_message(*grants, req, res);
                });
}

}  // namespace fakes
