/*
 * Turns a tenant's settings into JSON texts. Rules, budget and options each pass through
 * stored_answer as one whole value, while the company answer is built member by member around
 * company_fields_out.
 */
#include "app/views/settings_views.hpp"

#include "app/policy/sending_rules.hpp"
#include "app/views/column_writer.hpp"

namespace kovanta {

namespace {

template <typename Json>
std::string stored_answer(const Json& value) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    write_raw(w, value);
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace

// Neither starts nor ends the object, so company_answer can add its own members after these four.
void company_fields_out(JsonWriter& w, const db::Tenant& tenant) {
    key(w, "name");
    write_string(w, tenant.name);
    key(w, "address");
    write_string(w, tenant.address);
    key(w, "phone");
    write_string(w, tenant.phone);
    key(w, "email");
    write_string(w, tenant.email);
}

std::string rules_answer(const db::Tenant& tenant) { return stored_answer(rules_of(tenant)); }

std::string budget_answer(const db::Tenant& tenant) { return stored_answer(budget_of(tenant)); }

std::string company_answer(const db::Tenant& tenant, const db::User& user) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    company_fields_out(w, tenant);
    key(w, "userName");
    write_string(w, user.name);
    key(w, "setupDone");
    w.Bool(tenant.setup_done);
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

// The options go in directly, whereas rules and budget are first worked out by rules_of and
// budget_of.
std::string options_answer(const db::Tenant& tenant) { return stored_answer(tenant.options); }

}  // namespace kovanta
