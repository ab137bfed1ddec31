/*
 * Tries a stored credential against the real service and turns the outcome into a ConnectionResult
 * with a message for the user. The key picks the path: "smtp" parses the value as a mail account
 * and logs in, a key that the provider lookup knows goes through a token request, and other keys
 * are refused. Standard exceptions thrown during either check become failed results that carry a
 * short kind.
 */
#include "app/services/credentials/mail_connection_check.hpp"

#include <nlohmann/json.hpp>

#include "app/services/mail/imap_session.hpp"
#include "app/services/mail/mail_account.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/smtp_delivery.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/provider.hpp"
#include "app/services/oauth/token_client.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

// Goes by the dynamic type, because the handlers only see a std::exception. A value that is not
// valid JSON ends up as MalformedValueError, without the parser's message.
std::string kind_of(const std::exception& error) {
    if (const auto* mail = dynamic_cast<const mail::MailError*>(&error)) return mail->kind();
    if (dynamic_cast<const nlohmann::json::exception*>(&error)) return "MalformedValueError";
    return "Error";
}

ConnectionResult test_smtp(const std::string& value) {
    mail::MailAccount account;
    try {
        account = mail::read_mail_account(nlohmann::json::parse(value));
        mail::smtp_login_check(account);
    } catch (const std::exception& e) {
        return {false, "接続できません: " + kind_of(e)};
    }
    // Without an imap_user there is no separate mailbox to check, so the sending login alone
    // decides.
    if (account.imap_user.empty()) return {true, "接続OK（ログイン成功）"};
    // Sending has already been proven here, so a failure gets its own message that names the
    // mailbox.
    try {
        const auto [user, password] = mail::imap_login_for(account);
        auto imap = mail::open_imap(mail::imap_host_for(account), account.imap_port,
                                    {.idle = mail::kSmtpTestTimeout});
        imap->login(user, password);
    } catch (const std::exception& e) {
        return {false, "送信はログインできましたが、受信箱（" + account.imap_user +
                           "）にログインできません: " + kind_of(e)};
    }
    return {true, "接続OK（送信・受信箱ともログイン成功）"};
}

// A fresh access token proves the sign-in. A renewed refresh token is not kept here: the old one
// stays valid, and the send queue stores the next renewal it is given.
ConnectionResult test_sign_in(const oauth::Provider& provider, const std::string& value) {
    try {
        oauth::access_token(provider, oauth::read_sign_in(value));
    } catch (const oauth::OAuthError& e) {
        return {false, "連携が無効です（" + leadgen::utf8_prefix(e.what(), 100) +
                           "）。もう一度連携してください"};
    } catch (const std::exception& e) {
        return {false, "接続できません: " + kind_of(e)};
    }
    return {true, "接続OK（連携は有効です）"};
}

}  // namespace

ConnectionResult test_mail_connection(const std::string& key, const std::string& value) {
    if (key == "smtp") return test_smtp(value);
    if (const auto provider = oauth::provider(key)) return test_sign_in(*provider, value);
    return {false, "未対応のサービスです"};
}

}  // namespace kovanta
