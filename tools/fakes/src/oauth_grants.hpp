#pragma once
// What an OAuth double has handed out: authorization codes (each redeemable once), refresh tokens
// and access tokens, each bound to the grant it was issued for. Access tokens do not expire here:
// no test runs for an hour.
//
// Thread-safe: mutex_ guards every map.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fakes {

struct OAuthGrant {
    std::string client_id;
    std::string redirect_uri;
    std::string scope;  // as requested, blank-separated
    std::string email;  // the account that consented
    bool offline = false;
};

// True when every blank-separated word of `wanted` is among those of `granted`
// (letter case ignored, as both providers treat scope names).
bool scope_covers(const std::string& granted, const std::string& wanted);

// A sign-in made before the test: `seeds` maps refresh tokens to the account's address, or to
// {"email", "scope"}; the scope defaults to `default_scope`.
std::optional<OAuthGrant> seeded_grant(const nlohmann::json& seeds, const std::string& token,
                                       const std::string& client_id,
                                       const std::string& default_scope);

class OAuthGrants {
  public:
    std::string issue_code(const OAuthGrant& grant);
    // The grant of a code that was issued and not yet redeemed; the code is spent either way.
    std::optional<OAuthGrant> redeem_code(const std::string& code);

    std::string issue_refresh_token(const OAuthGrant& grant);
    std::optional<OAuthGrant> refresh_grant(const std::string& token) const;

    std::string issue_access_token(const OAuthGrant& grant);
    std::optional<OAuthGrant> access_grant(const std::string& token) const;

    void clear();

  private:
    mutable std::mutex mutex_;
    std::map<std::string, OAuthGrant> codes_;    // guarded by mutex_
    std::map<std::string, OAuthGrant> refresh_;  // guarded by mutex_
    std::map<std::string, OAuthGrant> access_;   // guarded by mutex_
};

}  // namespace fakes
