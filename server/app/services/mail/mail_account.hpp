#pragma once
// The sending mail account as stored (the `smtp` credential, a JSON object) and the mailbox that
// receives its bounces. Reading never fails for absent optional fields; it throws MailError
// "MissingFieldError" for an absent required field and "MalformedValueError" for a value of the
// wrong type (a port that is not a number or numeric text, an empty port text, a non-text field).
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace kovanta::mail {

struct MailAccount {
    std::string host;
    int port = 587;
    std::string user;
    std::string password;
    std::string from;
    std::string reply_to;
    std::string envelope_from;  // empty: `from`
    std::string imap_host;
    int imap_port = 993;
    std::string imap_user;
    std::string imap_password;
};

// host, user and password are required; `from` is checked by the sender, since a login test
// does not need it.
MailAccount read_mail_account(const nlohmann::json& value);

// The IMAP server of the account: imapHost when given, else the SMTP host mapped to its
// provider's IMAP server ("smtp." becomes "imap." for the others).
std::string imap_host_for(const MailAccount& account);
// (imapUser, imapPassword) when imapUser is given, else the SMTP login.
std::pair<std::string, std::string> imap_login_for(const MailAccount& account);

}  // namespace kovanta::mail
