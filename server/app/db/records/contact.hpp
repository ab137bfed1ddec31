/*
 * Declares the contact record and the calls that load, add, change and remove one contact at a
 * time.
 */
#pragma once
// A contact person of a company: personal data, deleted completely on request.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace kovanta::db {

struct Contact {
    std::string id;
    std::string tenant_id;
    std::string company_id;
    std::string name;
    std::string department;
    std::string title;
    std::string phone;
    std::string email;
    std::string note;
    std::string created_at;
};

// Gives an empty optional when the tenant has no contact with this id.
std::optional<Contact> find_contact(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id);
void insert_contact(SQLite::Database& db, const Contact& contact);
// Leaves company_id and created_at as stored; id and tenant_id only select the row.
void update_contact(SQLite::Database& db, const Contact& contact);
void delete_contact(SQLite::Database& db, const std::string& tenant_id, const std::string& id);

}  // namespace kovanta::db
