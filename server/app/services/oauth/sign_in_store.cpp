/*
 * Puts sign-ins into the general credential store as JSON text and reads them back. Both functions
 * work inside the caller's transaction, so a stored sign-in lasts only once the caller commits.
 */
#include "app/services/oauth/sign_in_store.hpp"

#include "app/services/credentials/credential_save.hpp"
#include "app/services/credentials/credential_store.hpp"

namespace kovanta::oauth {

std::optional<SignIn> stored_sign_in(db::UnitOfWork& uow, const SecretBox& box,
                                     const std::string& tenant_id, const std::string& key) {
    const auto value = get_secret(uow, box, tenant_id, key);
    if (value.empty()) return std::nullopt;
    // A damaged value gives a sign-in with empty fields, not nothing; access_token then refuses it
    // for its missing refresh token.
    return read_sign_in(value);
}

db::Credential store_sign_in(db::UnitOfWork& uow, const SecretBox& box,
                             const std::string& tenant_id, const std::string& key,
                             const SignIn& sign_in) {
    auto row = save_credential(uow, box, tenant_id, key, dumps(sign_in));
    // The display form is set on the row that save_credential returned, so it needs an update of
    // its own.
    row.masked = sign_in.email.empty() ? "連携済み" : sign_in.email;
    db::update_credential(uow.db(), row);
    return row;
}

}  // namespace kovanta::oauth
