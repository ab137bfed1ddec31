#pragma once
// The tenant (the one business) and its users.
#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct Tenant {
    std::string id;
    std::string name;
    std::string address;
    std::string phone;
    std::string email;
    bool setup_done = false;
    bool suspended = false;
    std::string notes;
    nlohmann::json rules = nlohmann::json::object();
    nlohmann::json budget = nlohmann::json::object();
    nlohmann::json options = nlohmann::json::object();
    std::string created_at;
};

struct User {
    std::string id;
    std::string tenant_id;
    std::string name;
    std::string email;
    std::string password_hash;
    std::string role = "メンバー";
    bool active = true;
};

// The tenant with the smallest created_at, if any.
std::optional<Tenant> first_tenant(SQLite::Database& db);
std::optional<Tenant> find_tenant(SQLite::Database& db, const std::string& id);
void insert_tenant(SQLite::Database& db, const Tenant& tenant);
// Writes the settings a user may change: name, address, phone, email, setup_done, rules, budget
// and options.
void update_tenant_settings(SQLite::Database& db, const Tenant& tenant);

// Administrators first, then by id.
std::optional<User> first_user(SQLite::Database& db, const std::string& tenant_id);
std::vector<User> list_users(SQLite::Database& db, const std::string& tenant_id);
void insert_user(SQLite::Database& db, const User& user);
void update_user_name(SQLite::Database& db, const std::string& user_id, const std::string& name);

}  // namespace kovanta::db
