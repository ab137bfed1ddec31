#include "app/services/credentials/mail_connection_check.hpp"

#include <nlohmann/json.hpp>

#include "app/services/mail/imap_session.hpp"
#include "app/services/mail/mail_account.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/smtp_delivery.hpp"

namespace kovanta {

namespace {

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
    if (account.imap_user.empty()) return {true, "接続OK（ログイン成功）"};
    try {
        const auto [user, password] = mail::imap_login_for(account);
        auto imap = mail::open_imap(mail::imap_host_for(account), account.imap_port,
                                    mail::kSmtpTestTimeout);
        imap->login(user, password);
    } catch (const std::exception& e) {
        return {false, "送信はログインできましたが、受信箱（" + account.imap_user +
                           "）にログインできません: " + kind_of(e)};
    }
    return {true, "接続OK（送信・受信箱ともログイン成功）"};
}

}  // namespace

ConnectionResult test_mail_connection(const std::string& key, const std::string& value) {
    if (key == "smtp") return test_smtp(value);
    return {false, kMailTestUnavailable};
}

}  // namespace kovanta
