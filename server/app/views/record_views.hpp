#pragma once
// The JSON views of records: the only shapes the API answers with, keys in lower camel case.
// Each view is written straight from a statement row selected with its column list, so the
// snapshot and the single-record answers share one writer per kind.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>
#include <unordered_map>

#include "app/db/records/account.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

// Rendered JSON arrays by company id (contacts, e-mail sources), for company views.
using ContactsByCompany = std::unordered_map<std::string, std::string>;
using EmailSourcesByCompany = std::unordered_map<std::string, std::string>;

extern const char* const kCompanyViewColumns;
extern const char* const kContactViewColumns;
extern const char* const kCallViewColumns;
extern const char* const kMessageViewColumns;
extern const char* const kActivityViewColumns;
extern const char* const kJobViewColumns;
extern const char* const kScheduleViewColumns;
extern const char* const kProfileViewColumns;
extern const char* const kSuppressionViewColumns;

// Without `email_sources` the company's "emailSources" is an empty list.
void company_out(JsonWriter& w, SQLite::Statement& row, const ContactsByCompany& contacts,
                 const EmailSourcesByCompany* email_sources = nullptr);
void contact_out(JsonWriter& w, SQLite::Statement& row);
void call_out(JsonWriter& w, SQLite::Statement& row);
void message_out(JsonWriter& w, SQLite::Statement& row);
void activity_out(JsonWriter& w, SQLite::Statement& row);
void job_out(JsonWriter& w, SQLite::Statement& row);
void schedule_out(JsonWriter& w, SQLite::Statement& row);
void profile_out(JsonWriter& w, SQLite::Statement& row);
void suppression_out(JsonWriter& w, SQLite::Statement& row);
void user_out(JsonWriter& w, const db::User& user);

// The contacts of the tenant's companies (or of one company), rendered per company in created_at
// order: one query for all of them.
ContactsByCompany contacts_by_company(SQLite::Database& db, const std::string& tenant_id,
                                      const std::string& company_id = "");

// Each run of rows sharing the company id in column `company_column` rendered as one JSON array.
std::unordered_map<std::string, std::string> arrays_by_company(
    SQLite::Statement& rows, int company_column, void (*write)(JsonWriter&, SQLite::Statement&));

// One record's view as JSON text, read by id within the tenant; empty text when it does not exist.
enum class ViewKind {
    kCompany,
    kContact,
    kCall,
    kMessage,
    kActivity,
    kJob,
    kSchedule,
    kProfile,
    kSuppression
};
std::string record_view(SQLite::Database& db, ViewKind kind, const std::string& tenant_id,
                        const std::string& id);

}  // namespace kovanta
