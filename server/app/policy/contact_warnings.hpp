#pragma once
// Contact warnings: what the do-not-contact list and the company's own flags forbid.
#include <string>

#include <vector>

#include "app/db/records/company.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

struct CompanyWarnings {
    bool sales_refusal = false;
    bool unsubscribed = false;
    bool call_ng = false;
    bool can_send = true;  // false blocks approving, sending and recording a form as sent
};

CompanyWarnings company_warnings(db::UnitOfWork& uow, const db::Company& company);
// The same against an already loaded do-not-contact list (for many companies at once).
CompanyWarnings company_warnings(const db::Company& company,
                                 const std::vector<db::Suppression>& suppressions);

// True when the address, or its domain, is on the tenant's do-not-contact list.
bool is_suppressed_address(db::UnitOfWork& uow, const std::string& tenant_id,
                           const std::string& address);

}  // namespace kovanta
