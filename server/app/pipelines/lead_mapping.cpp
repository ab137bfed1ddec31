/*
 * Translates records between three shapes: a lead found by a collection, a stored company, and the
 * JSON exchanged with the message writer. On collection a new lead becomes a company, and what was
 * read from its site is laid over it; on generation a stored company is turned back into a lead
 * and the tenant's profile into the writer's configuration. The writer's answers are then renamed
 * to the stored keys. The functions share no state and touch no database, so saving stays with the
 * caller.
 */
#include "app/pipelines/lead_mapping.hpp"

namespace kovanta {

namespace {

using nlohmann::ordered_json;

// The fallback covers a missing key only: a key present with null yields null. On a value that is
// not an object, find returns end(), so a null answer yields fallbacks throughout.
ordered_json value_or(const ordered_json& object, const char* key, ordered_json fallback) {
    const auto it = object.find(key);
    return it == object.end() ? fallback : *it;
}

}  // namespace

db::Company company_from_lead(const std::string& tenant_id, const leadgen::Lead& lead) {
    db::Company c;
    c.tenant_id = tenant_id;
    c.lead_key = lead.lead_key();
    c.name = lead.name;
    c.industry = lead.category.empty() ? lead.kind_label : lead.category;
    c.address = lead.address();
    c.url = lead.official_url;
    c.source = lead.source == "Googleマップ検索" ? "マップ検索" : lead.source;
    c.source_detail = lead.source_detail.empty() ? lead.event_label : lead.source_detail;
    if (!lead.event_label.empty()) {
        const std::string& date = lead.change_date.empty() ? lead.update_date : lead.change_date;
        // The date goes in full-width brackets, which lead_from_company relies on: 新規設立 with
        // 2025-04-01 becomes 新規設立（2025-04-01）. Without a date the label stands alone.
        c.trigger = date.empty() ? lead.event_label : lead.event_label + "（" + date + "）";
    }
    return c;
}

void apply_enrichment(db::Company& company, const leadgen::Lead& lead) {
    if (!lead.official_url.empty()) company.url = lead.official_url;
    company.site_title = lead.site_title;
    company.site_excerpt = lead.site_excerpt;
    // Empty lists overwrite too, so a lead that carries no numbers clears the stored ones.
    company.phones = lead.phone_numbers;
    company.faxes = lead.fax_numbers;
    company.emails = lead.emails;
    company.forms = lead.contact_form_urls;
    company.sales_refusal = lead.sales_refusal;
}

leadgen::Lead lead_from_company(const db::Company& company) {
    leadgen::Lead lead;
    lead.name = company.name;
    // Cuts the date off again: 新規設立（2025-04-01） gives 新規設立. Without a bracket find returns npos
    // and substr keeps the whole text.
    lead.event_label = company.trigger.substr(0, company.trigger.find("（"));
    // A company stores its address as one string, so all of it goes into the street and the lead's
    // other address parts stay at their defaults.
    lead.street = company.address;
    lead.category = company.industry;
    lead.official_url = company.url;
    lead.site_title = company.site_title;
    lead.site_excerpt = company.site_excerpt;
    lead.phone_numbers = company.phones;
    lead.sales_refusal = company.sales_refusal;
    return lead;
}

ordered_json my_company_config(const db::Tenant& tenant, const db::ServiceProfile& profile,
                               const std::string& person_name) {
    ordered_json config;
    config["name"] = tenant.name;
    config["service_name"] = profile.service_name;
    config["target_audience"] = profile.target;
    config["strengths"] = profile.strengths;
    config["call_to_action"] = profile.cta;
    config["tone"] = profile.tone;
    config["signature"] = profile.signature;
    ordered_json sender;
    sender["company"] = tenant.name;
    sender["person_name"] = person_name;
    sender["phone"] = tenant.phone;
    sender["email"] = tenant.email;
    config["sender"] = std::move(sender);
    return config;
}

ordered_json analysis_out(const ordered_json& analysis) {
    ordered_json out;
    out["industry"] = value_or(analysis, "industry", "");
    out["summary"] = value_or(analysis, "business_summary", "");
    out["services"] = value_or(analysis, "main_services", ordered_json::array());
    out["customers"] = value_or(analysis, "customers_and_area", "");
    out["features"] = value_or(analysis, "company_features", ordered_json::array());
    out["painPoints"] = value_or(analysis, "pain_points", ordered_json::array());
    // An answer that does not state its confidence is stored as low.
    out["confidence"] = value_or(analysis, "confidence", "low");
    return out;
}

ordered_json memo_out(const ordered_json& messages) {
    ordered_json out;
    out["opening"] = value_or(messages, "call_opening", "");
    out["points"] = value_or(messages, "call_talking_points", ordered_json::array());
    out["questions"] = value_or(messages, "call_questions", ordered_json::array());
    out["caution"] = value_or(messages, "call_caution", "");
    return out;
}

}  // namespace kovanta
