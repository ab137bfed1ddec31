#pragma once
// A stored key or account of an outside service; one row per service key and tenant.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace kovanta::db {

struct Credential {
    std::string id;
    std::string tenant_id;
    std::string key;              // serper, gemini, nta, smtp, gmail, m365
    std::string encrypted_value;  // sealed secret; empty means not configured
    std::string masked;
    std::string status = "未設定";
    std::string last_checked_at;
    std::string message;
};

std::optional<Credential> find_credential(SQLite::Database& db, const std::string& tenant_id,
                                          const std::string& key);
void insert_credential(SQLite::Database& db, const Credential& credential);
// Writes every column but id, tenant_id and key of the row with the credential's id.
void update_credential(SQLite::Database& db, const Credential& credential);
// Removes the tenant's row for the key, if any.
void delete_credential(SQLite::Database& db, const std::string& tenant_id, const std::string& key);

}  // namespace kovanta::db
