#pragma once
// Where each collected e-mail address of a company was read, as the company view's
// "emailSources": [{"email", "pageUrl", "foundAt"}], oldest reading first.
#include <SQLiteCpp/Database.h>

#include <string>

#include "app/views/record_views.hpp"

namespace kovanta {

// The sources of the tenant's companies (or of one company): one query for all of them.
EmailSourcesByCompany email_sources_by_company(SQLite::Database& db, const std::string& tenant_id,
                                               const std::string& company_id = "");

}  // namespace kovanta
