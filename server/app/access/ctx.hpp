#pragma once
// The access check: every protected endpoint runs with a Ctx.
#include <string_view>

#include "app/db/records/account.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

struct Ctx {
    db::UnitOfWork& db;
    db::User user;
    db::Tenant tenant;
};

inline constexpr const char* kTokenRefused = "アプリから操作してください";

// True when the Authorization header presents `token`: an optional "Bearer " prefix (exactly so),
// surrounding white space ignored. Compares in constant time; non-ASCII never matches.
bool token_matches(std::string_view authorization, std::string_view token);

// Checks the header (ApiError 401 when refused, the account untouched), then ensure_account.
Ctx get_ctx(std::string_view authorization, std::string_view token, db::UnitOfWork& uow);

}  // namespace kovanta
