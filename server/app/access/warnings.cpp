/*
 * Works out whether a company or an address may be contacted. company_warnings combines the
 * company's own flags with the tenant's suppression list in memory, while is_suppressed_address
 * puts the question for one address to the database. Both ignore ASCII letter case in addresses
 * and domains.
 */
#include "app/access/warnings.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>

#include "app/access/domains.hpp"
#include "app/db/records/suppression.hpp"

namespace kovanta {

CompanyWarnings company_warnings(db::UnitOfWork& uow, const db::Company& company) {
    // Domains come from the website and from each e-mail address, so a suppressed domain catches
    // the company through either.
    std::set<std::string> domains;
    const auto add_domain = [&](const std::string& text) {
        if (auto domain = domain_of(text); !domain.empty()) domains.insert(std::move(domain));
    };
    if (!company.url.empty()) add_domain(company.url);
    std::set<std::string> emails;
    for (const auto& email : company.emails) {
        add_domain(email);
        emails.insert(ascii_lower(email));
    }
    const auto has_phone = [&](const std::string& value) {
        // Numbers are compared exactly as stored, with no change of format.
        return std::find(company.phones.begin(), company.phones.end(), value) !=
               company.phones.end();
    };

    CompanyWarnings w;
    // The company's own flags are the starting point; a list entry can add a warning but never
    // clear one.
    w.unsubscribed = company.unsubscribed;
    w.call_ng = company.call_ng;
    for (const auto& s : db::list_suppressions(uow.db(), company.tenant_id)) {
        if (s.kind == "企業") {
            w.unsubscribed = w.unsubscribed || s.value == company.name;
        } else if (s.kind == "ドメイン") {
            w.unsubscribed = w.unsubscribed || domains.count(ascii_lower(s.value)) > 0;
        } else if (s.kind == "メールアドレス") {
            w.unsubscribed = w.unsubscribed || emails.count(ascii_lower(s.value)) > 0;
        } else if (s.kind == "電話番号") {
            w.call_ng = w.call_ng || has_phone(s.value);
        }
    }
    w.sales_refusal = !company.sales_refusal.empty();
    // call_ng is left out on purpose of the rule: a ban on calls does not stop sending.
    w.can_send = !w.sales_refusal && !w.unsubscribed;
    return w;
}

bool is_suppressed_address(db::UnitOfWork& uow, const std::string& tenant_id,
                           const std::string& address) {
    SQLite::Statement q(uow.db(),
                        "SELECT 1 FROM suppressions WHERE tenant_id = ? AND "
                        "((kind = 'メールアドレス' AND lower(value) = ?) OR "
                        "(kind = 'ドメイン' AND lower(value) = ?)) LIMIT 1");
    q.bind(1, tenant_id);
    q.bind(2, ascii_lower(address));
    q.bind(3, domain_of(address));
    // True when a row was found; one match is enough, hence LIMIT 1.
    return q.executeStep();
}

}  // namespace kovanta
