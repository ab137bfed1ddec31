#pragma once
// Sending one e-mail the tenant's way: its SMTP account, or (sendVia "gmail" / "m365") the
// provider's API after its sign-in.
#include <chrono>
#include <functional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

// How the send pass hands one e-mail over; tests put a recording fake in its place.
// Called with nothing pending in `uow`: it reads the account there, ends the transaction before
// the network send, and may write a renewed sign-in there for the caller to commit. The mail
// carries `message_id` (without angle brackets; empty: a new one). Throws on any failure.
using MailSender = std::function<void(db::UnitOfWork& uow, const db::Tenant& tenant,
                                      const std::string& to, const std::string& subject,
                                      const std::string& body, const std::string& message_id)>;

// `smtp_stall_timeout`: how long an SMTP transfer may go without moving a byte.
void send_message(db::UnitOfWork& uow, const SecretBox& secrets, const db::Tenant& tenant,
                  const std::string& to, const std::string& subject, const std::string& body,
                  std::chrono::seconds smtp_stall_timeout = std::chrono::seconds(30),
                  const std::string& message_id = "");

}  // namespace kovanta
