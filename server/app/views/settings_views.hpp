#pragma once
// The answers to the settings screen's changes, written from the tenant as saved: the effective
// sending rules and budget (defaults overlaid with what is stored), the company information with
// the acting user's name, and the whole stored options map.
#include <string>

#include "app/db/records/account.hpp"

namespace kovanta {

std::string rules_answer(const db::Tenant& tenant);
std::string budget_answer(const db::Tenant& tenant);
// {"name", "address", "phone", "email", "userName", "setupDone"}.
std::string company_answer(const db::Tenant& tenant, const db::User& user);
std::string options_answer(const db::Tenant& tenant);

}  // namespace kovanta
