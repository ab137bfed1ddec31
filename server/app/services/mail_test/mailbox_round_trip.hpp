#pragma once
// The mailbox round trip the user runs before real sending: one mail from the sending account to
// the user's own mailbox (never to anyone else, so it goes out even in dry-run mode), then a
// read-only look for it over IMAP. The state lives in options.mailTest; both steps return it.
// Request threads; no transaction is open while a server is contacted.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/mail/imap_session.hpp"

namespace kovanta {

inline constexpr std::chrono::minutes kMailTestWait{5};

// The login name of the bounce mailbox when it is an address, else the account's from.
std::string test_address(const nlohmann::json& account);

// Sends like send_via_smtp; replaceable in tests.
using TestMailSender = std::function<void(const nlohmann::json& account, const std::string& to,
                                          const std::string& subject, const std::string& body,
                                          const std::string& sender_name)>;

// Throws mail::MailError "MissingAccountError" when no account is stored (nothing is stored then).
nlohmann::json send_test(db::UnitOfWork& uow, const SecretBox& secrets, const db::Tenant& tenant,
                         const std::string& user_name, const TestMailSender& send = {},
                         std::optional<LocalMoment> now = std::nullopt);

nlohmann::json check_test(db::UnitOfWork& uow, const SecretBox& secrets,
                          const std::string& tenant_id, const mail::ImapFactory& open = {},
                          std::optional<LocalMoment> now = std::nullopt);

}  // namespace kovanta
