#pragma once
// Sending one e-mail of the send queue through the tenant's sign-in with a provider: a fresh
// access token, a rotated refresh token stored and committed at once (before the mail is handed
// over, so a crash during the send cannot lose it), then the provider's send call.
//
// Called with nothing pending in `uow`; ends the transaction before every network call. Throws
// mail::MailError "MissingSignInError" without a stored sign-in, OAuthError for a refusal,
// mail::MailError "ConnectionError" when the provider cannot be reached.
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/services/oauth/provider.hpp"

namespace kovanta::oauth {

void send_through_provider(db::UnitOfWork& uow, const SecretBox& box, const db::Tenant& tenant,
                           const Provider& provider, const std::string& to,
                           const std::string& subject, const std::string& body,
                           const std::string& message_id = "");

// The provider the tenant sends through ("gmail" or "m365" in its sendVia option); nothing for
// SMTP, which is also the way when the option is absent or anything else.
std::optional<Provider> sending_provider(const db::Tenant& tenant);

}  // namespace kovanta::oauth
