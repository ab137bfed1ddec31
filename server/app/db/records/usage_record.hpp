#pragma once
// One booked use of a paid outside service.
#include <SQLiteCpp/Database.h>

#include <string>

namespace kovanta::db {

struct UsageRecord {
    std::string id;
    std::string tenant_id;
    std::string job_id;      // empty when no job caused it
    std::string company_id;  // empty when booked to no company
    std::string at;
    std::string service;
    double units = 0.0;
    double usd = 0.0;
    double jpy = 0.0;
    std::string detail;
};

void insert_usage_record(SQLite::Database& db, const UsageRecord& record);

}  // namespace kovanta::db
