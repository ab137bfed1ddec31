#pragma once
// The activity history: rows are only ever added.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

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
// Many rows through one prepared statement (bulk edits log one row per company).
void insert_activities(SQLite::Database& db, const std::vector<Activity>& activities);

}  // namespace kovanta::db
