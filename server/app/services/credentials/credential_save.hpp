#pragma once
// Storing a service's key or account sealed, and recording what its connection test found.
// Writes go through the caller's unit of work; nothing here commits.
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/records/credential.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/services/credentials/connection_check.hpp"

namespace kovanta {

inline constexpr const char* kStatusUnset = "未設定";
inline constexpr const char* kStatusOk = "接続OK";
inline constexpr const char* kStatusError = "エラー";
inline constexpr const char* kStatusPending = "発行待ち";

// What the settings screen shows for a stored value: for smtp its `from`, or "登録済み" when that
// is empty or the value is no JSON object; for every other key mask(value).
std::string display_form(const std::string& key, const std::string& value);

// Seals `value` into the tenant's row for `key` (created when missing) with its display form;
// status, message and last test time stay as they were.
db::Credential save_credential(db::UnitOfWork& uow, const SecretBox& box,
                               const std::string& tenant_id, const std::string& key,
                               const std::string& value);

// Sets status, message and last test time of `row` from `result` and writes them.
void record_test(db::UnitOfWork& uow, db::Credential& row, const ConnectionResult& result);

// Tests `value` first, then saves it and records the outcome. The test runs before the unit of
// work is touched, so call it with no transaction open; the caller commits.
db::Credential check_and_store(db::UnitOfWork& uow, const SecretBox& box,
                               const std::string& tenant_id, const std::string& key,
                               const std::string& value, const ConnectionTester& test);

}  // namespace kovanta
