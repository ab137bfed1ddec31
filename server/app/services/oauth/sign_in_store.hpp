#pragma once
// Reading and storing a tenant's sign-in with a provider, sealed like every other credential.
// Through the caller's unit of work; nothing here commits.
#include <optional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/credential.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/services/oauth/sign_in.hpp"

namespace kovanta::oauth {

// The stored sign-in of `key`; nothing when no row exists or its value is empty (or no longer
// opens).
std::optional<SignIn> stored_sign_in(db::UnitOfWork& uow, const SecretBox& box,
                                     const std::string& tenant_id, const std::string& key);

// Seals `sign_in` into the tenant's row for `key` (created when missing) with the signed-in
// address as its display form, or "連携済み" without one. Status and message stay as they were.
db::Credential store_sign_in(db::UnitOfWork& uow, const SecretBox& box,
                             const std::string& tenant_id, const std::string& key,
                             const SignIn& sign_in);

}  // namespace kovanta::oauth
