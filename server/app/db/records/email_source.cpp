/*
 * Stores which page an address was read on and lists those readings for a company. Writing is an
 * upsert, so the table holds one row per company, address and page, however often the page is
 * read.
 */
#include "app/db/records/email_source.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"
#include "app/db/stamps.hpp"

namespace kovanta::db {

void record_email_sources(SQLite::Database& db, const std::string& tenant_id,
                          const std::string& company_id, const std::vector<std::string>& emails,
                          const std::vector<std::string>& pages, const std::string& found_at) {
    // ON CONFLICT needs a unique index over exactly these three columns. On a repeat the old row
    // keeps its id and only found_at changes; the new id is dropped.
    SQLite::Statement q(db,
                        "INSERT INTO email_sources (id, tenant_id, company_id, email, page_url, "
                        "found_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (company_id, email, "
                        "page_url) DO UPDATE SET found_at = excluded.found_at");
    // Stops at the shorter list: with three emails and two pages the third address is not stored.
    for (std::size_t i = 0; i < emails.size() && i < pages.size(); ++i) {
        if (pages[i].empty()) continue;
        q.bind(1, new_id());
        q.bind(2, tenant_id);
        q.bind(3, company_id);
        q.bind(4, emails[i]);
        q.bind(5, pages[i]);
        q.bind(6, found_at);
        q.exec();
        // The statement is reused, and SQLite refuses new bindings until a stepped statement is
        // reset.
        q.reset();
    }
}

std::vector<EmailSource> list_email_sources(SQLite::Database& db, const std::string& tenant_id,
                                            const std::string& company_id) {
    // rowid settles the order of readings that share the same minute.
    SQLite::Statement q(db,
                        "SELECT id, tenant_id, company_id, email, page_url, found_at FROM "
                        "email_sources WHERE tenant_id = ? AND company_id = ? "
                        "ORDER BY found_at, rowid");
    q.bind(1, tenant_id);
    q.bind(2, company_id);
    std::vector<EmailSource> rows;
    while (q.executeStep()) {
        rows.push_back({text_or(q.getColumn(0)), text_or(q.getColumn(1)), text_or(q.getColumn(2)),
                        text_or(q.getColumn(3)), text_or(q.getColumn(4)), text_or(q.getColumn(5))});
    }
    return rows;
}

}  // namespace kovanta::db
