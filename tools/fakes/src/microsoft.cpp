/*
 * Acts as the Microsoft identity endpoints and as the two Graph calls that use their tokens.
 * Consent stores a grant and returns a code, the token route turns a code or refresh token into an
 * access token, and the Graph routes accept a request only if its bearer token leads back to a
 * grant. The two halves report errors in different shapes, each through its own helper. The
 * signed-in user is built from config whenever it is needed, while grants stay in a shared store
 * that a scenario reset clears.
 */
#include "microsoft.hpp"

#include <ctime>
#include <memory>
#include <string>

#include "double_support.hpp"
#include "oauth_grants.hpp"

namespace fakes {
namespace {

constexpr const char* kMicrosoftClientId = "test-ms-client";
constexpr const char* kMicrosoftSecret = "test-ms-secret";
constexpr const char* kMicrosoftEmail = "user@example.com";
// Passed to seeded_grant for refresh tokens that come from config. It includes Mail.Send, which
// send_mail requires.
constexpr const char* kMicrosoftSeededScope = "offline_access openid email User.Read Mail.Send";
constexpr int kMicrosoftTokenLifetime = 3599;

// gmtime_r fills a local struct, whereas gmtime would share one buffer among the server's threads.
// The text takes 20 characters and a terminator, which fits in the 32 bytes.
std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &parts);
    return text;
}

// Joins groups of 8, 4, 4, 4 and 12 in the usual GUID layout. Each call makes a new value, so the
// ids within one error differ.
std::string guid() {
    return random_hex(8) + "-" + random_hex(4) + "-" + random_hex(4) + "-" + random_hex(4) + "-" +
           random_hex(12);
}

// For the identity endpoints. The number appears twice, in the text and in error_codes: 70008
// gives a description starting with "AADSTS70008: " and the list [70008], so clients can read
// either.
void identity_error(httplib::Response& res, int status, const std::string& error, int code,
                    const std::string& description) {
    send_json(res, status,
              {{"error", error},
               {"error_description", "AADSTS" + std::to_string(code) + ": " + description},
               {"error_codes", {code}},
               {"timestamp", utc_now()},
               {"trace_id", guid()},
               {"correlation_id", guid()}});
}

// For the Graph routes, where error is an object with code and message, not a string as in
// identity_error.
void graph_error(httplib::Response& res, int status, const std::string& code,
                 const std::string& message) {
    send_json(res, status,
              {{"error",
                {{"code", code},
                 {"message", message},
                 {"innerError",
                  {{"date", utc_now()}, {"request-id", guid()}, {"client-request-id", guid()}}}}}});
}

// Starts from a default user and lays config over it field by field, so a test needs to name only
// what it changes. As in any JSON merge patch, a null in config removes the field.
nlohmann::json user_of(const nlohmann::json& config) {
    nlohmann::json user = {{"displayName", "テスト ユーザー"},
                           {"mail", kMicrosoftEmail},
                           {"userPrincipalName", kMicrosoftEmail},
                           {"preferredLanguage", "ja-JP"}};
    user.merge_patch(config.value("user", nlohmann::json::object()));
    // An empty mail setting stands for an account without a mailbox and is sent as null. If the
    // patch removed the field, the access by operator[] puts it back as null, so the answer still
    // has it.
    if (user["mail"] == "") user["mail"] = nullptr;
    // Set after the patch so that it follows the final userPrincipalName: the same name keeps the
    // same id, and an id given in config is overwritten.
    user["id"] = stable_hex(user.value("userPrincipalName", "")) + "-0000-0000-0000-000000000000";
    return user;
}

std::string signed_in_address(const nlohmann::json& config) {
    const auto user = user_of(config);
    return user["mail"].is_string() ? user["mail"].get<std::string>()
                                    : user.value("userPrincipalName", "");
}

// Client and redirect URI are checked first, and their failures are shown as pages because there
// is no accepted address to return to yet. Later failures, a missing scope among them, go through
// refuse back to the client application.
void microsoft_authorize(Scenario& scenario, OAuthGrants& grants, const httplib::Request& req,
                         httplib::Response& res) {
    const auto config = service_config(scenario, "microsoft");
    const std::string redirect_uri = req.get_param_value("redirect_uri");
    const std::string scope = req.get_param_value("scope");
    const std::string state = req.get_param_value("state");
    if (req.get_param_value("client_id") != text_setting(config, "client_id", kMicrosoftClientId)) {
        send_page(res, 400, "Sign in", "AADSTS700016: Application was not found in the directory.");
        return;
    }
    if (redirect_uri.empty()) {
        send_page(res, 400, "Sign in",
                  "AADSTS900144: The request body must contain the following parameter: "
                  "'redirect_uri'.");
        return;
    }
    if (!allowed_by(config.value("redirect_uris", nlohmann::json()), redirect_uri)) {
        send_page(res, 400, "Sign in",
                  "AADSTS50011: The redirect URI specified in the request does not match the "
                  "redirect URIs configured for the application.");
        return;
    }
    // Use this only below the redirect URI check, since it sends the browser to that address.
    // state goes along so that the client can match the refusal to its request.
    auto refuse = [&](const std::string& error, const std::string& description) {
        res.set_redirect(
            with_query(redirect_uri,
                       {{"error", error}, {"error_description", description}, {"state", state}}));
    };
    if (req.get_param_value("response_type") != "code") {
        return refuse("unsupported_response_type",
                      "AADSTS70005: response_type 'token' is not enabled for the application.");
    }
    if (scope.empty()) {
        return refuse("invalid_request",
                      "AADSTS900144: The request body must contain the following parameter: "
                      "'scope'.");
    }
    const std::string refusal = text_setting(config, "consent", "");
    if (!refusal.empty()) {
        return refuse(refusal, "AADSTS65004: User declined to consent to access the app.");
    }
    // A refresh token is tied to the scope offline_access here, not to a separate request
    // parameter. The address is taken from config now and stays with the grant.
    const OAuthGrant grant{req.get_param_value("client_id"), redirect_uri, scope,
                           signed_in_address(config), scope_covers(scope, "offline_access")};
    res.set_redirect(with_query(
        redirect_uri,
        {{"code", grants.issue_code(grant)}, {"state", state}, {"session_state", guid()}}));
}

// The access token holds the scope asked for (empty: the whole grant); a new refresh token keeps
// the whole grant, as Microsoft's do.
void answer_tokens(OAuthGrants& grants, const OAuthGrant& grant, const std::string& scope,
                   httplib::Response& res) {
    // Works on a copy, because the unchanged grant is still needed for the refresh token below.
    OAuthGrant access = grant;
    if (!scope.empty()) access.scope = scope;
    nlohmann::json answer = {{"token_type", "Bearer"},
                             {"scope", access.scope},
                             {"expires_in", kMicrosoftTokenLifetime},
                             {"ext_expires_in", kMicrosoftTokenLifetime},
                             {"access_token", grants.issue_access_token(access)}};
    // Takes grant, not access. After a refresh of "offline_access User.Read Mail.Send" that asks
    // for "Mail.Send", the access token can only send mail, yet the new refresh token can still be
    // used to ask for User.Read.
    if (grant.offline) answer["refresh_token"] = grants.issue_refresh_token(grant);
    send_json(res, 200, answer);
}

// The client id is checked before the secret and both before the grant type, so the answer names
// the first thing wrong in that order. The helpers return void, which lets each failure answer and
// leave in one statement.
void microsoft_token(Scenario& scenario, OAuthGrants& grants, const httplib::Request& req,
                     httplib::Response& res) {
    const auto config = service_config(scenario, "microsoft");
    // Used only in the error text; it is not compared with a configured tenant.
    const std::string tenant = req.matches[1].str();
    const std::string client_id = req.get_param_value("client_id");
    if (client_id != text_setting(config, "client_id", kMicrosoftClientId)) {
        return identity_error(res, 400, "unauthorized_client", 700016,
                              "Application with identifier '" + client_id +
                                  "' was not found in the directory '" + tenant + "'.");
    }
    if (req.get_param_value("client_secret") !=
        text_setting(config, "client_secret", kMicrosoftSecret)) {
        return identity_error(res, 401, "invalid_client", 7000215,
                              "Invalid client secret provided. Ensure the secret being sent in "
                              "the request is the client secret value, not the client secret ID, "
                              "for a secret added to app '" +
                                  client_id + "'.");
    }
    auto missing = [&](const char* name) {
        identity_error(
            res, 400, "invalid_request", 900144,
            std::string("The request body must contain the following parameter: '") + name + "'.");
    };
    // Shared by both grant types, so an unknown code and an unknown refresh token give the same
    // error number and text.
    const std::string expired =
        "The provided authorization code or refresh token has expired due to inactivity.";
    const std::string grant_type = req.get_param_value("grant_type");
    if (grant_type == "authorization_code") {
        const std::string code = req.get_param_value("code");
        if (code.empty()) return missing("code");
        // Redeeming comes first because the grant holds the client id and redirect URI that the
        // request must match. A mismatch of the client is reported like an unknown code, a
        // mismatch of the URI with its own number.
        const auto grant = grants.redeem_code(code);
        if (!grant || grant->client_id != client_id) {
            return identity_error(res, 400, "invalid_grant", 70008, expired);
        }
        if (grant->redirect_uri != req.get_param_value("redirect_uri")) {
            return identity_error(res, 400, "invalid_grant", 50011,
                                  "The redirect URI specified in the request does not match the "
                                  "one used to obtain the authorization code.");
        }
        // The empty scope means the whole grant; a scope parameter sent along with a code is not
        // read.
        return answer_tokens(grants, *grant, "", res);
    }
    if (grant_type == "refresh_token") {
        const std::string refresh = req.get_param_value("refresh_token");
        if (refresh.empty()) return missing("refresh_token");
        auto grant = grants.refresh_grant(refresh);
        // Config is consulted only for a token that the store does not know. An entry without an
        // address then takes the configured user's.
        if (!grant) {
            grant = seeded_grant(config.value("refresh_tokens", nlohmann::json()), refresh,
                                 client_id, kMicrosoftSeededScope);
            if (grant && grant->email.empty()) grant->email = signed_in_address(config);
        }
        if (!grant || grant->client_id != client_id) {
            return identity_error(res, 400, "invalid_grant", 70008, expired);
        }
        const std::string scope = req.get_param_value("scope");
        // Rejects a scope beyond what was granted; an empty one passes and keeps the full grant.
        if (!scope.empty() && !scope_covers(grant->scope, scope)) {
            return identity_error(res, 400, "invalid_scope", 70011,
                                  "The provided value for the input parameter 'scope' is not "
                                  "valid.");
        }
        // The narrower scope travels as a separate argument, leaving the grant whole for
        // answer_tokens to put behind the next refresh token.
        return answer_tokens(grants, *grant, scope, res);
    }
    identity_error(res, 400, "unsupported_grant_type", 70003,
                   "The app requested an unsupported grant type '" + grant_type + "'.");
}

// The grant of the request's bearer token, or nothing after answering 401.
std::optional<OAuthGrant> graph_grant(const OAuthGrants& grants, const httplib::Request& req,
                                      httplib::Response& res) {
    // Callers must return at once on an empty result, as the response is already filled in. A
    // missing token and an unknown one share the status and code but differ in the message.
    const std::string token = bearer_token(req);
    if (token.empty()) {
        graph_error(res, 401, "InvalidAuthenticationToken", "Access token is empty.");
        return std::nullopt;
    }
    auto grant = grants.access_grant(token);
    if (!grant) {
        graph_error(res, 401, "InvalidAuthenticationToken", "Access token validation failure.");
    }
    return grant;
}

void me(Scenario& scenario, const OAuthGrants& grants, const httplib::Request& req,
        httplib::Response& res) {
    // The grant only opens the door: the profile comes from config, so changing the configured
    // user changes the answer for tokens already issued.
    if (!graph_grant(grants, req, res)) return;
    auto user = user_of(service_config(scenario, "microsoft"));
    user["@odata.context"] = "https://graph.microsoft.com/v1.0/$metadata#users/$entity";
    send_json(res, 200, user);
}

bool has_recipient(const nlohmann::json& message) {
    const auto recipients = message.value("toRecipients", nlohmann::json::array());
    // value uses its default only when the key is absent, so a null or a string under toRecipients
    // arrives here and counts as no recipient.
    if (!recipients.is_array()) return false;
    for (const auto& recipient : recipients) {
        const auto address = recipient.value("emailAddress", nlohmann::json::object());
        if (address.is_object() && address.value("address", "").find('@') != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The token and its scope are judged before the body, so a caller without the right to send gets
// 401 or 403 even for a broken payload.
void send_mail(const OAuthGrants& grants, const httplib::Request& req, httplib::Response& res) {
    const auto grant = graph_grant(grants, req, res);
    if (!grant) return;
    if (!scope_covers(grant->scope, "Mail.Send")) {
        return graph_error(res, 403, "ErrorAccessDenied",
                           "Access is denied. Check credentials and try again.");
    }
    // Has to precede the parse: an empty body is not valid JSON either and would get the message
    // meant for malformed input.
    if (req.body.empty()) {
        return graph_error(res, 400, "BadRequest", "Empty Payload. JSON content expected.");
    }
    // Parses without exceptions; broken text gives a discarded value, which fails is_object just
    // as an array or a number does.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
        return graph_error(res, 400, "BadRequest",
                           "Unable to read JSON request payload. Please ensure Content-Type "
                           "header is set and payload is of valid JSON format.");
    }
    if (!body.contains("message") || !body["message"].is_object()) {
        return graph_error(res, 400, "ErrorInvalidParameter",
                           "The value of the parameter 'Message' is empty.");
    }
    if (!has_recipient(body["message"])) {
        return graph_error(res, 400, "ErrorInvalidRecipients",
                           "At least one recipient isn't valid., A message can't be sent because "
                           "it contains no recipients.");
    }
    // Accepted, with no body and no message id, so a client has only the status to go by.
    res.status = 202;
}

}  // namespace

void mount_microsoft(httplib::Server& server, Scenario& scenario) {
    // Each mount creates its own store, shared by its handlers and the reset callback. Tokens from
    // the Google routes are therefore unknown here.
    auto grants = std::make_shared<OAuthGrants>();
    scenario.on_reset([grants] { grants->clear(); });
    // The first segment may be any tenant name. The escaped dot matches only a literal dot in
    // v2.0.
    server.Get(R"(/([^/]+)/oauth2/v2\.0/authorize)",
               [&scenario, grants](const httplib::Request& req, httplib::Response& res) {
                   microsoft_authorize(scenario, *grants, req, res);
               });
    server.Post(R"(/([^/]+)/oauth2/v2\.0/token)",
                [&scenario, grants](const httplib::Request& req, httplib::Response& res) {
                    microsoft_token(scenario, *grants, req, res);
                });
    server.Get("/v1.0/me",
               [&scenario, grants](const httplib::Request& req, httplib::Response& res) {
                   me(scenario, *grants, req, res);
               });
    server.Post("/v1.0/me/sendMail", [grants](const httplib::Request& req, httplib::Response& res) {
        send_mail(*grants, req, res);
    });
}

}  // namespace fakes
