/*
 * Reads a tenant's address sources in one query and lets arrays_by_company turn the rows into one
 * JSON array per company, with email_source_out writing each element.
 */
#include "app/views/email_source_views.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/views/column_writer.hpp"

namespace kovanta {

namespace {

// Column 0 holds the company id used for grouping, so the written fields start at 1.
void email_source_out(JsonWriter& w, SQLite::Statement& row) {
    w.StartObject();
    key(w, "email");
    put_text(w, row.getColumn(1));
    key(w, "pageUrl");
    put_text(w, row.getColumn(2));
    key(w, "foundAt");
    put_text(w, row.getColumn(3));
    w.EndObject();
}

}  // namespace

EmailSourcesByCompany email_sources_by_company(SQLite::Database& db, const std::string& tenant_id,
                                               const std::string& company_id) {
    std::string sql =
        "SELECT company_id, email, page_url, found_at FROM email_sources WHERE tenant_id = ?";
    if (!company_id.empty()) sql += " AND company_id = ?";
    // Grouping needs a company's rows side by side, hence company_id first.
    sql += " ORDER BY company_id, found_at, rowid";
    SQLite::Statement q(db, sql);
    q.bind(1, tenant_id);
    if (!company_id.empty()) q.bind(2, company_id);
    return arrays_by_company(q, 0, email_source_out);
}

}  // namespace kovanta
