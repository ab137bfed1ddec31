/*
 * Reads, inserts and updates rows of companies. One column list sets the order for reading and
 * inserting; read_company walks it column by column, and bind_fields binds the same sequence for
 * the insert and the full update, so a new column must be added to all of them at the same place.
 * Partial updates build their SET clause from the chosen columns. String lists are stored as JSON
 * text. An update that matches no row passes without an error.
 */
#include "app/db/records/company.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"

namespace kovanta::db {

namespace {

// The 28 names match the 28 placeholders in insert_company. trigger is an SQL keyword, hence the
// quotes around it here and in update_company.
constexpr const char* kCompanyColumns =
    "id, tenant_id, lead_key, name, industry, address, url, source, source_detail, \"trigger\", "
    "status, owner, phones, faxes, emails, forms, sales_refusal, unsubscribed, call_ng, analysis, "
    "call_memo, site_title, site_excerpt, next_call_at, last_contact_at, api_cost_jpy, tags, "
    "created_at";

Company read_company(SQLite::Statement& q) {
    Company c;
    int i = 0;
    // Each call moves on by one column, so the assignments below must stay separate statements in
    // the order of kCompanyColumns; one line out of place shifts the values of the fields after
    // it.
    auto next = [&]() { return q.getColumn(i++); };
    c.id = text_or(next());
    c.tenant_id = text_or(next());
    c.lead_key = text_or(next());
    c.name = text_or(next());
    c.industry = text_or(next());
    c.address = text_or(next());
    c.url = text_or(next());
    // This fallback and the one for status repeat the defaults in Company.
    c.source = text_or(next(), "手入力");
    c.source_detail = text_or(next());
    c.trigger = text_or(next());
    c.status = text_or(next(), "未着手");
    c.owner = text_or(next());
    c.phones = text_list(next());
    c.faxes = text_list(next());
    c.emails = text_list(next());
    c.forms = text_list(next());
    c.sales_refusal = text_or(next());
    c.unsubscribed = bool_or(next());
    c.call_ng = bool_or(next());
    // The nullptr fallback yields a JSON null, which bind_json_or_null turns back into SQL NULL
    // when the company is saved.
    c.analysis = json_or(next(), nullptr);
    c.call_memo = json_or(next(), nullptr);
    c.site_title = text_or(next());
    c.site_excerpt = text_or(next());
    c.next_call_at = text_or(next());
    c.last_contact_at = text_or(next());
    c.api_cost_jpy = real_or(next());
    c.tags = text_list(next());
    c.created_at = text_or(next());
    return c;
}

void bind_json_or_null(SQLite::Statement& q, int index, const nlohmann::json& value) {
    // Keeps "no value" as SQL NULL in the column instead of JSON text.
    if (value.is_null()) {
        q.bind(index);
    } else {
        q.bind(index, json_text(value));
    }
}

// Binds lead_key … tags (every column but id, tenant_id and created_at) from `first` on; returns
// the next free index.
int bind_fields(SQLite::Statement& q, const Company& c, int first) {
    // Binds 25 values. From 3, as in insert_company, the result is 28, the place of created_at;
    // from 1, as in update_company, it is 26, the place of the id in the WHERE clause.
    int i = first;
    q.bind(i++, c.lead_key);
    q.bind(i++, c.name);
    q.bind(i++, c.industry);
    q.bind(i++, c.address);
    q.bind(i++, c.url);
    q.bind(i++, c.source);
    q.bind(i++, c.source_detail);
    q.bind(i++, c.trigger);
    q.bind(i++, c.status);
    q.bind(i++, c.owner);
    q.bind(i++, json_text(c.phones));
    q.bind(i++, json_text(c.faxes));
    q.bind(i++, json_text(c.emails));
    q.bind(i++, json_text(c.forms));
    q.bind(i++, c.sales_refusal);
    q.bind(i++, c.unsubscribed ? 1 : 0);
    q.bind(i++, c.call_ng ? 1 : 0);
    bind_json_or_null(q, i++, c.analysis);
    bind_json_or_null(q, i++, c.call_memo);
    q.bind(i++, c.site_title);
    q.bind(i++, c.site_excerpt);
    q.bind(i++, c.next_call_at);
    q.bind(i++, c.last_contact_at);
    q.bind(i++, c.api_cost_jpy);
    q.bind(i++, json_text(c.tags));
    return i;
}

}  // namespace

std::optional<Company> find_company(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id) {
    // The tenant is part of the condition, so a company of another tenant is reported as not
    // found.
    SQLite::Statement q(db, std::string("SELECT ") + kCompanyColumns +
                                " FROM companies WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    return read_company(q);
}

std::vector<Company> list_companies(SQLite::Database& db, const std::string& tenant_id) {
    // Rows with the same created_at fall back to descending rowid, which normally puts the later
    // insert first.
    SQLite::Statement q(db, std::string("SELECT ") + kCompanyColumns +
                                " FROM companies WHERE tenant_id = ? ORDER BY created_at DESC, "
                                "rowid DESC");
    q.bind(1, tenant_id);
    std::vector<Company> rows;
    while (q.executeStep()) rows.push_back(read_company(q));
    return rows;
}

void update_company(SQLite::Database& db, const Company& c) {
    SQLite::Statement q(
        db,
        "UPDATE companies SET lead_key = ?, name = ?, industry = ?, address = ?, "
        "url = ?, source = ?, source_detail = ?, \"trigger\" = ?, status = ?, "
        "owner = ?, phones = ?, faxes = ?, emails = ?, forms = ?, sales_refusal = ?, "
        "unsubscribed = ?, call_ng = ?, analysis = ?, call_memo = ?, site_title = ?, "
        "site_excerpt = ?, next_call_at = ?, last_contact_at = ?, api_cost_jpy = ?, "
        "tags = ? WHERE id = ? AND tenant_id = ?");
    // This writes the whole copy, including its api_cost_jpy, so a cost added to the row since the
    // copy was read is overwritten.
    int i = bind_fields(q, c, 1);
    q.bind(i++, c.id);
    q.bind(i++, c.tenant_id);
    q.exec();
}

void update_company_columns(SQLite::Database& db, const Company& c,
                            std::initializer_list<CompanyColumn> columns) {
    // Without columns the SET clause would be empty, which is a syntax error in SQL.
    if (columns.size() == 0) return;
    // Column names cannot be bound as parameters, so they come from this fixed set of literals. A
    // new enumerator needs a case here and in the binding switch below.
    const auto name = [](CompanyColumn column) {
        switch (column) {
            case CompanyColumn::kUrl:
                return "url";
            case CompanyColumn::kSiteTitle:
                return "site_title";
            case CompanyColumn::kSiteExcerpt:
                return "site_excerpt";
            case CompanyColumn::kSalesRefusal:
                return "sales_refusal";
            case CompanyColumn::kPhones:
                return "phones";
            case CompanyColumn::kFaxes:
                return "faxes";
            case CompanyColumn::kEmails:
                return "emails";
            case CompanyColumn::kForms:
                return "forms";
            case CompanyColumn::kAnalysis:
                return "analysis";
            case CompanyColumn::kCallMemo:
                return "call_memo";
        }
        return "";
    };
    std::string sql = "UPDATE companies SET ";
    for (const auto column : columns) {
        // The text ends in '?' once a column has been added, and in a space before that, so the
        // comma appears only between columns: kUrl and kPhones give "url = ?, phones = ?".
        if (sql.back() == '?') sql += ", ";
        sql += std::string(name(column)) + " = ?";
    }
    SQLite::Statement q(db, sql + " WHERE id = ? AND tenant_id = ?");
    int i = 1;
    // Walks the same list in the same order as the loop above, so each value meets its own
    // placeholder. With kUrl and kPhones, url takes 1, phones 2, the id 3 and the tenant 4.
    for (const auto column : columns) {
        switch (column) {
            case CompanyColumn::kUrl:
                q.bind(i++, c.url);
                break;
            case CompanyColumn::kSiteTitle:
                q.bind(i++, c.site_title);
                break;
            case CompanyColumn::kSiteExcerpt:
                q.bind(i++, c.site_excerpt);
                break;
            case CompanyColumn::kSalesRefusal:
                q.bind(i++, c.sales_refusal);
                break;
            case CompanyColumn::kPhones:
                q.bind(i++, json_text(c.phones));
                break;
            case CompanyColumn::kFaxes:
                q.bind(i++, json_text(c.faxes));
                break;
            case CompanyColumn::kEmails:
                q.bind(i++, json_text(c.emails));
                break;
            case CompanyColumn::kForms:
                q.bind(i++, json_text(c.forms));
                break;
            case CompanyColumn::kAnalysis:
                bind_json_or_null(q, i++, c.analysis);
                break;
            case CompanyColumn::kCallMemo:
                bind_json_or_null(q, i++, c.call_memo);
                break;
        }
    }
    q.bind(i++, c.id);
    q.bind(i++, c.tenant_id);
    q.exec();
}

void add_company_cost(SQLite::Database& db, const std::string& company_id, double jpy) {
    // SQLite does the addition on the stored value, so costs from several jobs add up in whatever
    // order they arrive: 10 with 2 and 3 added ends at 15, where writing totals from copies could
    // lose one.
    SQLite::Statement q(db, "UPDATE companies SET api_cost_jpy = api_cost_jpy + ? WHERE id = ?");
    q.bind(1, jpy);
    q.bind(2, company_id);
    q.exec();
}

void insert_company(SQLite::Database& db, const Company& c) {
    SQLite::Statement q(db, std::string("INSERT INTO companies (") + kCompanyColumns +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, c.id);
    q.bind(2, c.tenant_id);
    const int i = bind_fields(q, c, 3);
    q.bind(i, c.created_at);
    q.exec();
}

}  // namespace kovanta::db
