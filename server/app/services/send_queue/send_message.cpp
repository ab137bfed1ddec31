/*
 * Picks the route for one mail: the provider's API if the tenant has one set, else SMTP. Failures
 * leave as exceptions.
 */
#include "app/services/send_queue/send_message.hpp"

#include "app/services/credentials/credential_store.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/smtp_delivery.hpp"
#include "app/services/oauth/provider_delivery.hpp"

namespace kovanta {

void send_message(db::UnitOfWork& uow, const SecretBox& secrets, const db::Tenant& tenant,
                  const std::string& to, const std::string& subject, const std::string& body,
                  std::chrono::seconds smtp_stall_timeout, const std::string& message_id) {
    if (const auto provider = oauth::sending_provider(tenant)) {
        oauth::send_through_provider(uow, secrets, tenant, *provider, to, subject, body,
                                     message_id);
        return;
    }
    const auto account = get_smtp(uow, secrets, tenant.id);
    // The account is already read, so the transaction ends here; otherwise it would stay open for
    // the whole network transfer. The missing-account error below is thrown after it, with nothing
    // pending.
    uow.commit();
    if (account.empty()) {
        throw mail::MailError("MissingAccountError", "送信用メールアカウントが未登録です");
    }
    mail::send_via_smtp(account, to, subject, body, tenant.name, smtp_stall_timeout, message_id);
}

}  // namespace kovanta
