#pragma once
// A lead key merged into an existing company, so later collections skip it.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace kovanta::db {

struct LeadAlias {
    std::string id;
    std::string tenant_id;
    std::string lead_key;
    std::string company_id;
    std::string reason;  // 電話番号が一致, 公式サイトのドメインが一致
    std::string created_at;
};

std::vector<LeadAlias> list_lead_aliases(SQLite::Database& db, const std::string& tenant_id);
void insert_lead_alias(SQLite::Database& db, const LeadAlias& alias);

}  // namespace kovanta::db
