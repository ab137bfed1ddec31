#pragma once
// The do-not-contact list.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct Suppression {
    std::string id;
    std::string tenant_id;
    std::string kind;   // メールアドレス, ドメイン, 企業, 電話番号
    std::string value;  // addresses and domains in lower case
    std::string reason;
    std::string at;
    std::string user;
};

// Newest first.
std::vector<Suppression> list_suppressions(SQLite::Database& db, const std::string& tenant_id);
void insert_suppression(SQLite::Database& db, const Suppression& suppression);
std::optional<Suppression> find_suppression(SQLite::Database& db, const std::string& tenant_id,
                                            const std::string& id);
void delete_suppression(SQLite::Database& db, const std::string& tenant_id, const std::string& id);

}  // namespace kovanta::db
