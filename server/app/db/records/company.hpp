#pragma once
// A prospect company and its stored columns.
#include <SQLiteCpp/Database.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct Company {
    std::string id;
    std::string tenant_id;
    std::string lead_key;
    std::string name;
    std::string industry;
    std::string address;
    std::string url;
    std::string source = "手入力";
    std::string source_detail;
    std::string trigger;
    std::string status = "未着手";
    std::string owner;
    std::vector<std::string> phones;
    std::vector<std::string> faxes;
    std::vector<std::string> emails;
    std::vector<std::string> forms;
    std::string sales_refusal;
    bool unsubscribed = false;
    bool call_ng = false;
    nlohmann::json analysis;   // null when not analysed
    nlohmann::json call_memo;  // null when not written
    std::string site_title;
    std::string site_excerpt;
    std::string next_call_at;
    std::string last_contact_at;
    double api_cost_jpy = 0.0;
    std::vector<std::string> tags;
    std::string created_at;
};

std::optional<Company> find_company(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id);
// Every company of the tenant, newest created_at first.
std::vector<Company> list_companies(SQLite::Database& db, const std::string& tenant_id);
void insert_company(SQLite::Database& db, const Company& company);
// Writes every column but id, tenant_id and created_at.
void update_company(SQLite::Database& db, const Company& company);

// What a background job produces for a company: what its site says and what the model wrote.
enum class CompanyColumn {
    kUrl,
    kSiteTitle,
    kSiteExcerpt,
    kSalesRefusal,
    kPhones,
    kFaxes,
    kEmails,
    kForms,
    kAnalysis,
    kCallMemo,
};
// Writes only `columns`: a job that worked on a copy for minutes leaves everything else as the
// user may have changed it meanwhile.
void update_company_columns(SQLite::Database& db, const Company& company,
                            std::initializer_list<CompanyColumn> columns);
// Adds to the stored cost rather than writing a copy's total.
void add_company_cost(SQLite::Database& db, const std::string& company_id, double jpy);

}  // namespace kovanta::db
