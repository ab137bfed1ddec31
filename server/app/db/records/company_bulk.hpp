#pragma once
// Status and owner of many companies at once: one read and one write per kind of change, however
// many companies a bulk edit names.
#include <SQLiteCpp/Database.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kovanta::db {

struct CompanyAssignment {
    std::string status;
    std::string owner;
};

// By id, for those of `ids` that are the tenant's companies (unknown ids are absent).
std::unordered_map<std::string, CompanyAssignment> find_company_assignments(
    SQLite::Database& db, const std::string& tenant_id, const std::vector<std::string>& ids);
void set_company_status(SQLite::Database& db, const std::string& tenant_id,
                        const std::vector<std::string>& ids, const std::string& status);
void set_company_owner(SQLite::Database& db, const std::string& tenant_id,
                       const std::vector<std::string>& ids, const std::string& owner);

}  // namespace kovanta::db
