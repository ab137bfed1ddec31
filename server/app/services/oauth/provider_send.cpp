/*
 * Turns one mail into the JSON its provider expects and posts it with the access token as bearer.
 * A normal return means the provider answered with a status below 400; other outcomes reach the
 * caller as exceptions.
 */
#include "app/services/oauth/provider_send.hpp"

#include "app/crypto/base64.hpp"
#include "app/services/mail/plain_message.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/provider_http.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::oauth {

namespace {

nlohmann::json gmail_payload(const OutgoingMail& mail) {
    // The empty fourth field is what leaves Reply-To out.
    const auto bytes = mail::build_plain_message(
        {mail.from_name, mail.from_address, mail.to, "", mail.subject, mail.body, mail.message_id});
    return {{"raw", urlsafe_b64encode(bytes)}};
}

nlohmann::json graph_payload(const OutgoingMail& mail) {
    nlohmann::json recipient = {{"emailAddress", {{"address", mail.to}}}};
    // json::array keeps the single recipient a list; a braced single element may be taken as the
    // object itself.
    nlohmann::json message = {{"subject", mail.subject},
                              {"body", {{"contentType", "Text"}, {"content", mail.body}}},
                              {"toRecipients", nlohmann::json::array({recipient})}};
    return {{"message", message}, {"saveToSentItems", true}};
}

}  // namespace

void send(const Provider& provider, const std::string& access_token, const OutgoingMail& mail) {
    // Any key other than "gmail" gets the Graph form.
    const auto payload = provider.key == "gmail" ? gmail_payload(mail) : graph_payload(mail);
    const auto response =
        call_provider(provider, "POST", provider.send_url, "メール送信",
                      {.json = payload, .headers = {{"Authorization", "Bearer " + access_token}}});
    // The token is taken out before the text is shortened to 200, so 300 characters of "x" end as
    // 200.
    if (response.status >= 400) {
        throw OAuthError(
            "送信に失敗しました（HTTP " + std::to_string(response.status) +
            "）: " + leadgen::utf8_prefix(provider_text(response.content, {access_token}), 200));
    }
}

}  // namespace kovanta::oauth
