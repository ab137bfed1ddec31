/*
 * Reads and writes the tenant and user rows. Each column list serves both SELECT and INSERT, so
 * its order is shared with the zero-based indices of the read function and the one-based indices
 * of the insert, and all three must change together. Lookups of a single row return nullopt when
 * nothing matches, while an update that matches no row passes without an error.
 */
#include "app/db/records/account.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

namespace {

// The position in this list fixes both indices: rules is ninth, so read_tenant takes column 8 and
// insert_tenant binds 9.
constexpr const char* kTenantColumns =
    "id, name, address, phone, email, setup_done, suspended, notes, rules, budget, options, "
    "created_at";
constexpr const char* kUserColumns = "id, tenant_id, name, email, password_hash, role, active";

Tenant read_tenant(SQLite::Statement& q) {
    Tenant t;
    t.id = q.getColumn(0).getString();
    t.name = text_or(q.getColumn(1));
    t.address = text_or(q.getColumn(2));
    t.phone = text_or(q.getColumn(3));
    t.email = text_or(q.getColumn(4));
    t.setup_done = bool_or(q.getColumn(5));
    t.suspended = bool_or(q.getColumn(6));
    t.notes = text_or(q.getColumn(7));
    // The empty-object fallbacks for rules, budget and options equal the defaults in Tenant.
    t.rules = json_or(q.getColumn(8), nlohmann::json::object());
    t.budget = json_or(q.getColumn(9), nlohmann::json::object());
    t.options = json_or(q.getColumn(10), nlohmann::json::object());
    t.created_at = text_or(q.getColumn(11));
    return t;
}

User read_user(SQLite::Statement& q) {
    User u;
    u.id = q.getColumn(0).getString();
    u.tenant_id = text_or(q.getColumn(1));
    u.name = text_or(q.getColumn(2));
    u.email = text_or(q.getColumn(3));
    u.password_hash = text_or(q.getColumn(4));
    // The fallbacks for role and active repeat the defaults in User; keep both places equal.
    u.role = text_or(q.getColumn(5), "メンバー");
    u.active = bool_or(q.getColumn(6), true);
    return u;
}

}  // namespace

std::optional<Tenant> first_tenant(SQLite::Database& db) {
    // Tenants with the same created_at are ordered by id, so repeated calls pick the same one.
    SQLite::Statement q(db, std::string("SELECT ") + kTenantColumns +
                                " FROM tenants ORDER BY created_at, id LIMIT 1");
    if (!q.executeStep()) return std::nullopt;
    return read_tenant(q);
}

std::optional<Tenant> find_tenant(SQLite::Database& db, const std::string& id) {
    SQLite::Statement q(db, std::string("SELECT ") + kTenantColumns + " FROM tenants WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return read_tenant(q);
}

void insert_tenant(SQLite::Database& db, const Tenant& t) {
    SQLite::Statement q(db, std::string("INSERT INTO tenants (") + kTenantColumns +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, t.id);
    q.bind(2, t.name);
    q.bind(3, t.address);
    q.bind(4, t.phone);
    q.bind(5, t.email);
    q.bind(6, t.setup_done ? 1 : 0);
    q.bind(7, t.suspended ? 1 : 0);
    q.bind(8, t.notes);
    q.bind(9, json_text(t.rules));
    q.bind(10, json_text(t.budget));
    q.bind(11, json_text(t.options));
    q.bind(12, t.created_at);
    q.exec();
}

void update_tenant_settings(SQLite::Database& db, const Tenant& t) {
    // suspended, notes and created_at are left out, so saving settings from an older copy cannot
    // overwrite them. The numbering therefore differs from insert_tenant: rules is 6 here, not 9,
    // and the id comes last because WHERE does.
    SQLite::Statement q(db,
                        "UPDATE tenants SET name = ?, address = ?, phone = ?, email = ?, "
                        "setup_done = ?, rules = ?, budget = ?, options = ? WHERE id = ?");
    q.bind(1, t.name);
    q.bind(2, t.address);
    q.bind(3, t.phone);
    q.bind(4, t.email);
    q.bind(5, t.setup_done ? 1 : 0);
    q.bind(6, json_text(t.rules));
    q.bind(7, json_text(t.budget));
    q.bind(8, json_text(t.options));
    q.bind(9, t.id);
    q.exec();
}

std::optional<User> first_user(SQLite::Database& db, const std::string& tenant_id) {
    // The CASE gives 管理者 the sort value 0 and other roles 1. Among several administrators the
    // smallest id wins; a tenant without one gets its user with the smallest id, and one without
    // users gives nullopt. The active flag plays no part in the choice.
    SQLite::Statement q(db, std::string("SELECT ") + kUserColumns +
                                " FROM users WHERE tenant_id = ? "
                                "ORDER BY CASE WHEN role = '管理者' THEN 0 ELSE 1 END, id LIMIT 1");
    q.bind(1, tenant_id);
    if (!q.executeStep()) return std::nullopt;
    return read_user(q);
}

std::vector<User> list_users(SQLite::Database& db, const std::string& tenant_id) {
    // Orders by SQLite's own row number, normally the order of insertion, unlike first_user, which
    // sorts by role and id. A tenant without users gives an empty vector.
    SQLite::Statement q(db, std::string("SELECT ") + kUserColumns +
                                " FROM users WHERE tenant_id = ? ORDER BY rowid");
    q.bind(1, tenant_id);
    std::vector<User> users;
    while (q.executeStep()) users.push_back(read_user(q));
    return users;
}

void insert_user(SQLite::Database& db, const User& u) {
    SQLite::Statement q(
        db, std::string("INSERT INTO users (") + kUserColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, u.id);
    q.bind(2, u.tenant_id);
    q.bind(3, u.name);
    q.bind(4, u.email);
    q.bind(5, u.password_hash);
    q.bind(6, u.role);
    q.bind(7, u.active ? 1 : 0);
    q.exec();
}

void update_user_name(SQLite::Database& db, const std::string& user_id, const std::string& name) {
    SQLite::Statement q(db, "UPDATE users SET name = ? WHERE id = ?");
    q.bind(1, name);
    q.bind(2, user_id);
    q.exec();
}

}  // namespace kovanta::db
