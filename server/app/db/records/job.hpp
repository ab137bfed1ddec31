#pragma once
// A background job: a collection or a generation run.
#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kovanta::db {

struct Job {
    std::string id;
    std::string tenant_id;
    std::string kind = "collect";  // collect, generate
    std::string source;
    std::string condition;
    nlohmann::json params = nlohmann::json::object();
    std::string status = "待機中";
    long long processed = 0;
    long long total = 0;
    long long found = 0;
    long long merged = 0;
    std::string started_at;
    std::string finished_at;
    double cost_jpy = 0.0;
    std::string user;
    std::string error;
};

std::optional<Job> find_job(SQLite::Database& db, const std::string& tenant_id,
                            const std::string& id);
void insert_job(SQLite::Database& db, const Job& job);

}  // namespace kovanta::db
