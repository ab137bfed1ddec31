/*
 * Picks the tenant's provider from its options and sends one mail with the stored sign-in. The
 * sign-in is read first, exchanged for an access token, saved again if it was rotated, and then
 * used for the send.
 */
#include "app/services/oauth/provider_delivery.hpp"

#include "app/services/mail/mail_error.hpp"
#include "app/services/oauth/provider_send.hpp"
#include "app/services/oauth/sign_in_store.hpp"
#include "app/services/oauth/token_client.hpp"

namespace kovanta::oauth {

std::optional<Provider> sending_provider(const db::Tenant& tenant) {
    if (!tenant.options.is_object()) return std::nullopt;
    const auto via = tenant.options.find("sendVia");
    if (via == tenant.options.end() || !via->is_string()) return std::nullopt;
    return provider(via->get<std::string>());
}

void send_through_provider(db::UnitOfWork& uow, const SecretBox& box, const db::Tenant& tenant,
                           const Provider& provider, const std::string& to,
                           const std::string& subject, const std::string& body,
                           const std::string& message_id) {
    const auto stored = stored_sign_in(uow, box, tenant.id, provider.key);
    // Commits before the check below, so the transaction is closed on the error path too.
    uow.commit();
    if (!stored) {
        throw mail::MailError(
            "MissingSignInError",
            provider.key + " が未連携です（設定 → 外部サービスで連携してください）");
    }
    const auto grant = access_token(provider, *stored);
    if (grant.rotated) {
        store_sign_in(uow, box, tenant.id, provider.key, grant.sign_in);
        uow.commit();
    }
    // The sender address is the one of the sign-in, not the from of the SMTP account, and the
    // tenant's name is passed along with it.
    send(provider, grant.access_token,
         {grant.sign_in.email, tenant.name, to, subject, body, message_id});
}

}  // namespace kovanta::oauth
