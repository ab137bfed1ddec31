/*
 * Issues and checks the signed value that links a provider's answer to the tenant that asked for
 * it. The tenant, user and expiry travel inside the token, so nothing is stored at issue. Only
 * spent ids are remembered, in the memory of a SpentStates object that the callbacks must share
 * for a state to work once.
 */
#include "app/services/oauth/sign_in_state.hpp"

#include <nlohmann/json.hpp>

#include "app/crypto/random.hpp"
#include "app/services/oauth/jwt_hs256.hpp"

namespace kovanta::oauth {

namespace {

std::string text_claim(const nlohmann::json& claims, const char* name) {
    const auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string make_state(std::string_view secret, const SignInState& state, std::time_t now) {
    // The id and expiry of the passed state are ignored. Issued at 1,800,000,000, a state expires
    // at 1,800,000,900.
    const nlohmann::json claims = {{"t", state.tenant_id},
                                   {"u", state.user_id},
                                   {"p", state.provider},
                                   {"jti", urlsafe_b64_token(16)},
                                   {"exp", static_cast<long long>(now + kStateLifetimeSeconds)}};
    return sign_hs256(claims, secret);
}

std::optional<SignInState> read_state(std::string_view secret, const std::string& token,
                                      std::string_view key, std::time_t now) {
    const auto claims = verify_hs256(token, secret, now);
    if (!claims) return std::nullopt;
    SignInState state{text_claim(*claims, "t"), text_claim(*claims, "u"), text_claim(*claims, "p"),
                      text_claim(*claims, "jti"),
                      static_cast<std::time_t>((*claims)["exp"].get<double>())};
    // An empty id would make different states look like the same one to spend.
    if (state.provider != key || state.tenant_id.empty() || state.id.empty()) return std::nullopt;
    return state;
}

bool SpentStates::spend(const SignInState& state, std::time_t now) {
    std::lock_guard lock(mutex_);
    // Clearing out expired ids keeps the map small; read_state refuses those states by their
    // expiry.
    for (auto it = spent_.begin(); it != spent_.end();) {
        it = it->second <= now ? spent_.erase(it) : std::next(it);
    }
    // emplace leaves an existing entry alone and reports false, which marks the second use.
    return spent_.emplace(state.id, state.expires).second;
}

}  // namespace kovanta::oauth
