/*
 * Turns a stored JSON account into a MailAccount and derives from it where, and as whom, to read
 * the mailbox over IMAP. Reading goes field by field and stops with a MailError at the first one
 * it refuses, so a caller gets a whole account or none. Empty IMAP fields stay empty in the
 * account; the two derivation functions replace them with values taken from the SMTP side when
 * asked.
 */
#include "app/services/mail/mail_account.hpp"

#include <charconv>
#include <map>

#include "app/policy/domains.hpp"
#include "app/services/mail/mail_error.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta::mail {

namespace {

// An absent key and a JSON null count alike. Text is trimmed before the emptiness test, so a
// required field holding only blanks is reported as missing.
std::string text_field(const nlohmann::json& value, const char* name, bool required) {
    const auto it = value.find(name);
    if (it == value.end() || it->is_null()) {
        if (required)
            throw MailError("MissingFieldError", std::string("項目がありません: ") + name);
        return {};
    }
    if (!it->is_string()) {
        throw MailError("MalformedValueError", std::string("項目の形式が不正です: ") + name);
    }
    const auto text = leadgen::trim(it->get<std::string>());
    if (required && text.empty()) {
        throw MailError("MissingFieldError", std::string("項目がありません: ") + name);
    }
    return text;
}

int port_field(const nlohmann::json& value, const char* name, int absent) {
    const auto it = value.find(name);
    if (it == value.end() || it->is_null()) return absent;
    // 0 marks an unreadable value: a JSON value that is neither an integer nor text leaves it in
    // place, and the range check below then throws.
    int port = 0;
    if (it->is_number_integer()) {
        port = it->get<int>();
    } else if (it->is_string()) {
        const auto text = leadgen::trim(it->get<std::string>());
        // from_chars stops at the first non-digit without an error, so the end is compared too:
        // "587x" parses as 587 but leaves the x and is refused.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) port = 0;
    }
    if (port < 1 || port > 65535) {
        throw MailError("MalformedValueError", std::string("ポート番号が不正です: ") + name);
    }
    return port;
}

}  // namespace

MailAccount read_mail_account(const nlohmann::json& value) {
    if (!value.is_object())
        throw MailError("MalformedValueError", "メールアカウントの形式が不正です");
    MailAccount account;
    account.host = text_field(value, "host", true);
    account.port = port_field(value, "port", 587);
    account.user = text_field(value, "user", true);
    // A password is taken as typed: blanks may belong to it.
    const auto password = value.find("password");
    if (password == value.end() || !password->is_string() || password->get<std::string>().empty()) {
        throw MailError(password != value.end() && !password->is_null() && !password->is_string()
                            ? "MalformedValueError"
                            : "MissingFieldError",
                        "項目がありません: password");
    }
    account.password = password->get<std::string>();
    account.from = text_field(value, "from", false);
    account.reply_to = text_field(value, "replyTo", false);
    account.envelope_from = text_field(value, "envelopeFrom", false);
    account.imap_host = text_field(value, "imapHost", false);
    account.imap_port = port_field(value, "imapPort", 993);
    account.imap_user = text_field(value, "imapUser", false);
    const auto imap_password = value.find("imapPassword");
    if (imap_password != value.end() && imap_password->is_string()) {
        account.imap_password = imap_password->get<std::string>();
    }
    return account;
}

std::string imap_host_for(const MailAccount& account) {
    if (!account.imap_host.empty()) return account.imap_host;
    static const std::map<std::string, std::string> known = {
        {"smtp.gmail.com", "imap.gmail.com"},
        {"smtp.office365.com", "outlook.office365.com"},
        {"smtp-mail.outlook.com", "outlook.office365.com"},
        {"smtp.mail.yahoo.co.jp", "imap.mail.yahoo.co.jp"},
    };
    // The table is asked before the prefix rule, which would turn smtp.office365.com into
    // imap.office365.com instead of outlook.office365.com. A host with neither a table entry nor
    // the prefix serves as its own IMAP host.
    const auto host = lower(leadgen::trim(account.host));
    if (const auto it = known.find(host); it != known.end()) return it->second;
    if (host.rfind("smtp.", 0) == 0) return "imap." + host.substr(5);
    return host;
}

// The choice hangs on imap_user alone, and user and password always come from the same side.
std::pair<std::string, std::string> imap_login_for(const MailAccount& account) {
    if (!account.imap_user.empty()) return {account.imap_user, account.imap_password};
    return {account.user, account.password};
}

}  // namespace kovanta::mail
