/*
 * Carries one telephone call to the database as a plain struct of strings, with the function that
 * inserts it.
 */
#pragma once
// One telephone call.
#include <SQLiteCpp/Database.h>

#include <string>

namespace kovanta::db {

struct CallLog {
    std::string id;
    std::string tenant_id;
    std::string company_id;
    std::string at;
    std::string user;
    std::string phone;
    std::string result;
    std::string note;
    std::string next_at;
};

void insert_call_log(SQLite::Database& db, const CallLog& call);

}  // namespace kovanta::db
