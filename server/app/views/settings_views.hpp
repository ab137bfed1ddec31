#pragma once
// The answers to the settings screen's changes, written from the tenant as saved: the effective
// sending rules and budget (defaults overlaid with what is stored), the company information with
// the acting user's name, and the whole stored options map.
#include <string>

#include "app/db/records/account.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

// The members "name", "address", "phone" and "email" of an open object (also the snapshot's
// "tenant").
void company_fields_out(JsonWriter& w, const db::Tenant& tenant);

std::string rules_answer(const db::Tenant& tenant);
std::string budget_answer(const db::Tenant& tenant);
// {"name", "address", "phone", "email", "userName", "setupDone"}.
std::string company_answer(const db::Tenant& tenant, const db::User& user);
std::string options_answer(const db::Tenant& tenant);

}  // namespace kovanta
