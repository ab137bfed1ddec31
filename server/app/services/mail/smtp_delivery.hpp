#pragma once
// SMTP delivery from the tenant's own account: implicit TLS on port 465, STARTTLS required on
// every other port, login, one message, a polite close. Blocks the calling thread for up to the
// time-out after the last byte moved; call with no database transaction open. Any refusal or
// network failure throws MailError (never carrying the password).
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "app/services/mail/mail_account.hpp"

namespace kovanta::mail {

inline constexpr std::chrono::seconds kSmtpSendTimeout{30};
inline constexpr std::chrono::seconds kSmtpTestTimeout{20};

// Sends one plain-text e-mail from the account object (read_mail_account rules; `from` is
// required here) with `sender_name` in From. The envelope sender is envelopeFrom, else from.
// Gives up once `stall_timeout` passes without a byte moving either way. The mail carries
// `message_id` (without angle brackets), or a new one when it is empty.
void send_via_smtp(const nlohmann::json& account, const std::string& to, const std::string& subject,
                   const std::string& body, const std::string& sender_name,
                   std::chrono::seconds stall_timeout = kSmtpSendTimeout,
                   const std::string& message_id = "");

// Connects, switches to TLS, logs in and closes: the connection test of a stored account.
void smtp_login_check(const MailAccount& account, std::chrono::seconds timeout = kSmtpTestTimeout);

}  // namespace kovanta::mail
