#pragma once
// The two ends of a sign-in: the provider's address that the settings screen opens, and the
// return of the browser with the code, which ends as a result page (title and plain text; the
// page escapes both).
#include <ctime>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/connection_pool.hpp"
#include "app/services/oauth/provider.hpp"
#include "app/services/oauth/sign_in_state.hpp"

namespace kovanta::oauth {

inline constexpr const char* kUnknownProvider = "未対応の連携先です";

// The sign-in address for a new state of the tenant and user, valid for 15 minutes from `now`.
// Throws ApiError 400 when the provider's OAuth client is not configured.
std::string start_sign_in(const Provider& provider, const std::string& local_base_url,
                          std::string_view secret, const std::string& tenant_id,
                          const std::string& user_id, std::time_t now);

struct CallbackQuery {
    std::string code;
    std::string state;
    std::string error;
};

struct ResultPage {
    std::string title;
    std::string text;
};

struct SignInServices {
    const std::string& local_base_url;
    std::string_view secret;
    const SecretBox& box;
    db::ConnectionPool& pool;
    SpentStates& spent;
};

// Checks the state, redeems the code (no transaction open meanwhile), stores the sign-in, makes
// the provider the tenant's way of sending and logs it, all in one commit. Every refusal and
// every OAuthError becomes a page; a provider that cannot be reached throws mail::MailError.
ResultPage finish_sign_in(const SignInServices& services, const Provider& provider,
                          const CallbackQuery& query, std::time_t now);

}  // namespace kovanta::oauth
