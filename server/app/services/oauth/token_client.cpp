/*
 * Talks to the provider's token and profile endpoints. exchange_code turns the code of a new
 * sign-in into a refresh token and an address; access_token later trades that refresh token for an
 * access token before a send. Both go through token_request, which turns a refusal into an
 * OAuthError with secrets removed. Nothing is stored here: the caller must keep a rotated refresh
 * token.
 */
#include "app/services/oauth/token_client.hpp"

#include "app/services/mail/mail_error.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/provider_http.hpp"

namespace kovanta::oauth {

namespace {

std::string text_of(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct TokenAnswer {
    std::string access_token;
    std::string refresh_token;  // empty when none came
};

// POSTs the grant to the token endpoint and checks the answer's status and shape.
TokenAnswer token_request(const Provider& provider, leadgen::FormFields grant,
                          const std::vector<std::string>& secrets) {
    leadgen::FormFields form = {{"client_id", provider.client_id},
                                {"client_secret", provider.client_secret}};
    form.insert(form.end(), grant.begin(), grant.end());
    const auto response = call_provider(provider, "POST", provider.token_url, "トークン取得",
                                        {.form = std::move(form)});
    const auto answer = json_object_of(response);
    TokenAnswer tokens{text_of(answer, "access_token"), text_of(answer, "refresh_token")};
    // A success status without an access token counts as a refusal too, for example a 200 that
    // carries an HTML page.
    if (response.status >= 400 || tokens.access_token.empty()) {
        // The most readable text wins: the description, then the error code, then the status. A
        // 502 with an HTML body ends as "HTTP 502".
        std::string error = text_of(answer, "error_description");
        if (error.empty()) error = text_of(answer, "error");
        if (error.empty()) error = "HTTP " + std::to_string(response.status);
        // The provider may echo any part of the form, so the client secret is removed along with
        // the code or refresh token the caller named.
        auto all_secrets = secrets;
        all_secrets.push_back(provider.client_secret);
        throw OAuthError(provider_text(error, all_secrets));
    }
    return tokens;
}

// Without a client of our own the provider could only refuse; say why instead.
void require_available(const Provider& provider) {
    if (!provider.available()) {
        throw OAuthError(provider.label + "連携は現在ご利用いただけません（販売元の設定待ち）");
    }
}

}  // namespace

SignIn exchange_code(const Provider& provider, const std::string& redirect,
                     const std::string& code) {
    require_available(provider);
    const auto tokens = token_request(
        provider,
        {{"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", redirect}}, {code});
    // Without a refresh token no later mail could be sent, so the sign-in fails before the profile
    // is asked for.
    if (tokens.refresh_token.empty()) throw OAuthError(kNoRefreshTokenError);
    // The address may be empty when the profile call fails; the sign-in is still good and is then
    // shown as "連携済み".
    return {tokens.refresh_token, signed_in_address(provider, tokens.access_token)};
}

AccessGrant access_token(const Provider& provider, const SignIn& sign_in) {
    // Checked before any request, since a damaged stored value reads as an empty token.
    if (sign_in.refresh_token.empty()) {
        throw OAuthError("連携情報にリフレッシュトークンがありません");
    }
    require_available(provider);
    const auto tokens = token_request(provider,
                                      {{"grant_type", "refresh_token"},
                                       {"refresh_token", sign_in.refresh_token},
                                       {"scope", provider.scopes}},
                                      {sign_in.refresh_token});
    // Starts as a copy of the stored sign-in, so the address survives a rotation.
    AccessGrant grant{tokens.access_token, sign_in, false};
    // A provider may send no refresh token or repeat the old one; neither counts as a rotation.
    // With "rt-a" stored and "rt-b" answered, the grant carries "rt-b" and rotated is true.
    if (!tokens.refresh_token.empty() && tokens.refresh_token != sign_in.refresh_token) {
        grant.sign_in.refresh_token = tokens.refresh_token;
        grant.rotated = true;
    }
    return grant;
}

// The address is only for display and the sender field, so a refused or failed profile call gives
// an empty text and does not undo the sign-in.
std::string signed_in_address(const Provider& provider, const std::string& access_token) {
    try {
        const auto response =
            call_provider(provider, "GET", provider.profile_url, "アカウント情報",
                          {.headers = {{"Authorization", "Bearer " + access_token}}});
        if (response.status >= 400) return "";
        const auto profile = json_object_of(response);
        if (provider.key == "gmail") return text_of(profile, "email");
        // Graph can answer null for `mail`; text_of reads that as empty, and the sign-in name is
        // used in its place.
        const auto mail = text_of(profile, "mail");
        return mail.empty() ? text_of(profile, "userPrincipalName") : mail;
    } catch (const mail::MailError&) {
        return "";
    }
}

}  // namespace kovanta::oauth
