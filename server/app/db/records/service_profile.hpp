#pragma once
// A proposal profile: the user's own service that generated mail offers.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace kovanta::db {

struct ServiceProfile {
    std::string id;
    std::string tenant_id;
    std::string name;
    std::string service_name;
    std::string target;
    std::vector<std::string> strengths;
    std::string cta;
    std::string tone;
    std::string signature;
    bool active = true;
};

// The tenant's profiles in storage order.
std::vector<ServiceProfile> list_profiles(SQLite::Database& db, const std::string& tenant_id);
void insert_profile(SQLite::Database& db, const ServiceProfile& profile);

}  // namespace kovanta::db
