/*
 * Decides whether a company or a single address may be contacted, given the tenant's suppression
 * entries. The overload taking a unit of work loads the list and hands it to the other, which
 * matches in memory. The address check runs its own query and needs no company. Both reduce
 * domains with domain_of and lower, so they agree on what counts as the same domain.
 */
#include "app/policy/contact_warnings.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>

#include "app/db/records/suppression.hpp"
#include "app/policy/domains.hpp"

namespace kovanta {

CompanyWarnings company_warnings(db::UnitOfWork& uow, const db::Company& company) {
    return company_warnings(company, db::list_suppressions(uow.db(), company.tenant_id));
}

CompanyWarnings company_warnings(const db::Company& company,
                                 const std::vector<db::Suppression>& suppressions) {
    std::set<std::string> domains;
    const auto add_domain = [&](const std::string& text) {
        if (auto domain = domain_of(text); !domain.empty()) domains.insert(std::move(domain));
    };
    if (!company.url.empty()) add_domain(company.url);
    std::set<std::string> emails;
    for (const auto& email : company.emails) {
        add_domain(email);
        emails.insert(lower(email));
    }
    const auto has_phone = [&](const std::string& value) {
        return std::find(company.phones.begin(), company.phones.end(), value) !=
               company.phones.end();
    };

    CompanyWarnings w;
    w.unsubscribed = company.unsubscribed;
    w.call_ng = company.call_ng;
    // Entries can only raise a flag, so their order does not matter and none clears what the
    // company itself carries. Names and telephone numbers must match character for character.
    for (const auto& s : suppressions) {
        if (s.kind == "企業") {
            w.unsubscribed = w.unsubscribed || s.value == company.name;
        } else if (s.kind == "ドメイン") {
            w.unsubscribed = w.unsubscribed || domains.count(lower(s.value)) > 0;
        } else if (s.kind == "メールアドレス") {
            w.unsubscribed = w.unsubscribed || emails.count(lower(s.value)) > 0;
        } else if (s.kind == "電話番号") {
            w.call_ng = w.call_ng || has_phone(s.value);
        }
    }
    w.sales_refusal = !company.sales_refusal.empty();
    // call_ng is left out on purpose of sending: it concerns the telephone only.
    w.can_send = !w.sales_refusal && !w.unsubscribed;
    return w;
}

bool is_suppressed_address(db::UnitOfWork& uow, const std::string& tenant_id,
                           const std::string& address) {
    const std::string wanted_address = lower(address);
    const std::string wanted_domain = domain_of(address);
    SQLite::Statement q(uow.db(),
                        "SELECT kind, value FROM suppressions WHERE tenant_id = ? AND kind IN "
                        "('メールアドレス', 'ドメイン')");
    q.bind(1, tenant_id);
    while (q.executeStep()) {
        const std::string value = lower(q.getColumn(1).getString());
        const bool by_address = q.getColumn(0).getString() == "メールアドレス";
        if (value == (by_address ? wanted_address : wanted_domain)) return true;
    }
    return false;
}

}  // namespace kovanta
