/*
 * Wraps libjwt's C interface so that tokens go in and out as JSON values and strings. Signing
 * reports a refusal by exception, while verifying returns nothing, so an unacceptable token is an
 * ordinary result for the caller. Objects and strings obtained from libjwt are held in owning
 * pointers, which release them on each early exit.
 */
#include "app/services/oauth/jwt_hs256.hpp"

#include <jwt.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace kovanta::oauth {

namespace {

struct JwtFree {
    void operator()(jwt_t* jwt) const { jwt_free(jwt); }
};
using JwtPtr = std::unique_ptr<jwt_t, JwtFree>;

struct CFree {
    void operator()(char* text) const { std::free(text); }
};

const unsigned char* bytes(std::string_view key) {
    return reinterpret_cast<const unsigned char*>(key.data());
}

}  // namespace

// The raw pointer is wrapped right after jwt_new, so a later throw, including one from dump() on
// text that is not valid UTF-8, still frees the token object.
std::string sign_hs256(const nlohmann::json& claims, std::string_view key) {
    jwt_t* raw = nullptr;
    if (jwt_new(&raw) != 0) throw std::runtime_error("jwt_new failed");
    JwtPtr jwt(raw);
    if (jwt_add_grants_json(jwt.get(), claims.dump().c_str()) != 0 ||
        jwt_set_alg(jwt.get(), JWT_ALG_HS256, bytes(key), static_cast<int>(key.size())) != 0) {
        throw std::runtime_error("jwt claims or key refused");
    }
    std::unique_ptr<char, CFree> token(jwt_encode_str(jwt.get()));
    if (!token) throw std::runtime_error("jwt_encode_str failed");
    return token.get();
}

std::optional<nlohmann::json> verify_hs256(const std::string& token, std::string_view key,
                                           std::optional<std::time_t> now) {
    if (key.empty()) return std::nullopt;  // libjwt would skip the signature check
    jwt_t* raw = nullptr;
    if (jwt_decode(&raw, token.c_str(), bytes(key), static_cast<int>(key.size())) != 0) {
        return std::nullopt;
    }
    JwtPtr jwt(raw);
    // libjwt verifies whatever algorithm the header names; only ours is accepted.
    if (jwt_get_alg(jwt.get()) != JWT_ALG_HS256) return std::nullopt;
    // A null name asks for all claims as one JSON text, which the caller owns.
    std::unique_ptr<char, CFree> text(jwt_get_grants_json(jwt.get(), nullptr));
    if (!text) return std::nullopt;
    // With exceptions switched off, a parse failure gives a discarded value, which the is_object
    // test then rejects.
    auto claims = nlohmann::json::parse(text.get(), nullptr, false);
    if (!claims.is_object()) return std::nullopt;
    if (now) {
        const auto exp = claims.find("exp");
        // The token has already expired at the second named by exp: with exp 2000000000, a clock
        // of 1999999999 passes and 2000000000 does not. Without `now`, exp is not looked at.
        if (exp == claims.end() || !exp->is_number() || !(*now < exp->get<double>())) {
            return std::nullopt;
        }
    }
    return claims;
}

}  // namespace kovanta::oauth
