#pragma once
// The settings screen's handling of stored keys and mail accounts: save (or mark as applied
// for), delete and re-test, with their refusals. Saving and re-testing talk to the outside
// service while no transaction is open and then write the outcome in the request's unit of work;
// the caller commits.
#include <optional>
#include <string>

#include "app/access/ctx.hpp"
#include "app/crypto/secrets.hpp"
#include "app/services/credentials/connection_check.hpp"

namespace kovanta {

struct CredentialIn {
    std::string value{};
    std::optional<std::string>
        smtp{};  // the mail account as JSON text, when a non-empty object came
    bool pending = false;
};

// 404 for a key outside the six services; 400 for gmail and m365 (stored by their sign-in only)
// and for an empty value. Logs 設定変更 with the resulting status.
void put_credential(Ctx& ctx, const SecretBox& box, const std::string& key, const CredentialIn& in,
                    const ConnectionTester& test);

// Deletes the key's row; a sending method that named the key falls back to smtp.
void delete_credential(Ctx& ctx, const std::string& key);

// Tests the stored value again and records the outcome; 400 "未登録です" when nothing is stored.
// Logs nothing.
void retest_credential(Ctx& ctx, const SecretBox& box, const std::string& key,
                       const ConnectionTester& test);

// 404 "未対応のサービスです" unless `key` is one of the six service keys.
void require_service_key(const std::string& key);

}  // namespace kovanta
