#pragma once
// Reading a tenant's stored keys and accounts, and the run-time configuration of its jobs: the
// shipped base configuration with the tenant's options and keys. Keys never come from the
// server's environment. Reads go through the caller's transaction.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/account.hpp"
#include "app/db/records/credential.hpp"
#include "app/db/unit_of_work.hpp"
#include "leadgen/config/app_config.hpp"

namespace kovanta {

// In this order in every listing.
inline const char* const kServiceKeys[] = {"serper", "gemini", "nta", "smtp", "gmail", "m365"};

std::optional<db::Credential> get_credential(db::UnitOfWork& uow, const std::string& tenant_id,
                                             const std::string& key);

// The opened value; empty when nothing is stored or the stored token no longer opens.
std::string get_secret(db::UnitOfWork& uow, const SecretBox& box, const std::string& tenant_id,
                       const std::string& key);

// The mail account object; empty when nothing is stored or the text is not a JSON object.
nlohmann::json get_smtp(db::UnitOfWork& uow, const SecretBox& box, const std::string& tenant_id);

// The keys the pipelines use; searching goes through Serper only, so the other search keys stay
// empty.
leadgen::Secrets secrets_for(db::UnitOfWork& uow, const SecretBox& box,
                             const std::string& tenant_id);

// `base` with the tenant's excluded domains, model and fallback models, and its keys.
leadgen::AppConfig runtime_config(db::UnitOfWork& uow, const SecretBox& box,
                                  const leadgen::AppConfig& base, const db::Tenant& tenant);

}  // namespace kovanta
