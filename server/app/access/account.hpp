#pragma once
// The one tenant and user that every request acts for.
#include <utility>

#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

inline constexpr const char* kAdminRole = "管理者";
inline constexpr const char* kDefaultUserName = "担当者";

// Returns the tenant and the user, creating them on first use, and commits.
std::pair<db::Tenant, db::User> ensure_account(db::UnitOfWork& uow);

}  // namespace kovanta
