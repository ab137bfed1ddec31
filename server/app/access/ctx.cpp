/*
 * Decides whether a request may act and hands it the account to act for. get_ctx checks the token
 * before it calls ensure_account, so a refused request neither reads nor creates an account.
 */
#include "app/access/ctx.hpp"

#include <openssl/crypto.h>

#include "app/access/account.hpp"
#include "app/errors/api_error.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta {

namespace {

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 0x7f) return false;
    }
    return true;
}

}  // namespace

bool token_matches(std::string_view authorization, std::string_view token) {
    constexpr std::string_view kPrefix = "Bearer ";
    if (authorization.substr(0, kPrefix.size()) == kPrefix)
        authorization.remove_prefix(kPrefix.size());
    const std::string_view presented = leadgen::trim_ascii(authorization);
    // An empty token matches nothing, so a server without one refuses every request.
    if (presented.empty() || token.empty() || !is_ascii(presented)) return false;
    // CRYPTO_memcmp reads token.size() bytes from both sides, so the lengths have to agree first.
    if (presented.size() != token.size()) return false;
    return CRYPTO_memcmp(presented.data(), token.data(), token.size()) == 0;
}

Ctx get_ctx(std::string_view authorization, std::string_view token, db::UnitOfWork& uow) {
    if (!token_matches(authorization, token)) throw ApiError(401, kTokenRefused);
    auto [tenant, user] = ensure_account(uow);
    return Ctx{uow, std::move(user), std::move(tenant)};
}

}  // namespace kovanta
