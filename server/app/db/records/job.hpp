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
    // A company this job stored whose generation has not been saved yet; a run that starts again
    // after the process ended finishes it first.
    std::string pending_company_id;
};

std::optional<Job> find_job(SQLite::Database& db, const std::string& tenant_id,
                            const std::string& id);
void insert_job(SQLite::Database& db, const Job& job);
// Writes the progress of a running job: counters, cost, error and the pending company. The status
// is left alone, so a stop request written meanwhile stays.
void update_job_progress(SQLite::Database& db, const Job& job);
// Writes the status and both time stamps as well as the progress.
void update_job(SQLite::Database& db, const Job& job);
// Records that the job stored or merged into the company; once per pair.
void add_job_company(SQLite::Database& db, const Job& job, const std::string& company_id);
// The status as stored now.
std::string job_status(SQLite::Database& db, const std::string& id);

}  // namespace kovanta::db
