#pragma once
// A recurring collection: the worker turns it into a job at its next run time.
#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct Schedule {
    std::string id;
    std::string tenant_id;
    std::string name;
    std::string source;
    nlohmann::json params = nlohmann::json::object();
    std::string frequency = "daily";  // daily, weekly
    long long weekday = 0;            // 0 = Monday
    std::string time = "07:00";
    bool enabled = true;
    std::string last_run_at;
    std::string next_run_at;
    std::string user_id;
    std::string user;
    std::string last_result;
};

std::optional<Schedule> find_schedule(SQLite::Database& db, const std::string& tenant_id,
                                      const std::string& id);
// Enabled schedules of every tenant whose next run is at or before `stamp`.
std::vector<Schedule> due_schedules(SQLite::Database& db, const std::string& stamp);
void insert_schedule(SQLite::Database& db, const Schedule& schedule);
// Writes every column but id and tenant.
void update_schedule(SQLite::Database& db, const Schedule& schedule);
void delete_schedule(SQLite::Database& db, const std::string& id);

}  // namespace kovanta::db
