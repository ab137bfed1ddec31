#pragma once
// The activity history: rows are only ever added.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace kovanta::db {

struct Activity {
    std::string id;
    std::string tenant_id;
    std::optional<std::string> company_id;  // none for system-wide entries
    std::string at;
    std::string user;
    std::string type;
    std::string detail;
};

void insert_activity(SQLite::Database& db, const Activity& activity);

}  // namespace kovanta::db
