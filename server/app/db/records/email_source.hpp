#pragma once
// Where an e-mail address of a company was read: the site page and when. Kept beside the
// company's `emails` list, which stays a plain list of addresses. An address without a row came
// from a CSV import or was read before pages were kept.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace kovanta::db {

struct EmailSource {
    std::string id;
    std::string tenant_id;
    std::string company_id;
    std::string email;
    std::string page_url;
    std::string found_at;  // "YYYY-MM-DDTHH:MM", local time of the reading
};

// Stores that each of `emails` was read on the page of the same index in `pages` (a missing or
// empty page stores nothing for that address). Reading the same address on the same page again
// moves its found_at to the new reading. Does not commit.
void record_email_sources(SQLite::Database& db, const std::string& tenant_id,
                          const std::string& company_id, const std::vector<std::string>& emails,
                          const std::vector<std::string>& pages, const std::string& found_at);

// The company's sources, oldest reading first.
std::vector<EmailSource> list_email_sources(SQLite::Database& db, const std::string& tenant_id,
                                            const std::string& company_id);

}  // namespace kovanta::db
