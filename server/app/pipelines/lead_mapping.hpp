#pragma once
// Between the pipelines' leads and the stored companies, and the stored forms of what the
// message writer returns.
#include <nlohmann/json.hpp>
#include <string>

#include "app/db/records/account.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/service_profile.hpp"
#include "leadgen/lead/lead.hpp"

namespace kovanta {

db::Company company_from_lead(const std::string& tenant_id, const leadgen::Lead& lead);

// The lead's site, numbers, addresses, forms and notice replace the company's; its URL only when
// it has one.
void apply_enrichment(db::Company& company, const leadgen::Lead& lead);

leadgen::Lead lead_from_company(const db::Company& company);

// The user's own company and service as the message writer reads them.
nlohmann::ordered_json my_company_config(const db::Tenant& tenant,
                                         const db::ServiceProfile& profile,
                                         const std::string& person_name);

nlohmann::ordered_json analysis_out(const nlohmann::ordered_json& analysis);
nlohmann::ordered_json memo_out(const nlohmann::ordered_json& messages);

}  // namespace kovanta
