#pragma once
// A proposal profile: the user's own service that generated mail offers.
#include <SQLiteCpp/Database.h>

#include <optional>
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
std::optional<ServiceProfile> find_profile(SQLite::Database& db, const std::string& tenant_id,
                                           const std::string& id);
void insert_profile(SQLite::Database& db, const ServiceProfile& profile);
// Replaces every field but id and tenant_id of the profile with that id.
void update_profile(SQLite::Database& db, const ServiceProfile& profile);

}  // namespace kovanta::db
