#pragma once
// The state value that carries a sign-in through the provider and back: a token signed (HS256)
// under the server secret with the tenant `t`, the user `u`, the provider key `p`, a random id
// `jti` and the expiry `exp`, 15 minutes after issue. The callback accepts it only for the same
// provider, before it expires, and only once.
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kovanta::oauth {

inline constexpr std::time_t kStateLifetimeSeconds = 15 * 60;

struct SignInState {
    std::string tenant_id;
    std::string user_id;
    std::string provider;
    std::string id;           // jti: tells two states of the same second apart
    std::time_t expires = 0;  // exp, seconds since the epoch (UTC)
};

// A new state for the tenant, user and provider of `state`, issued at `now`.
std::string make_state(std::string_view secret, const SignInState& state, std::time_t now);

// The state when `token` is signed under `secret`, names the provider `key` and has not expired
// at `now`; nothing otherwise.
std::optional<SignInState> read_state(std::string_view secret, const std::string& token,
                                      std::string_view key, std::time_t now);

// The states already used, kept until they expire, so a state value (and the link that carried
// it) works once. Thread-safe: mutex_ guards spent_.
class SpentStates {
  public:
    // True the first time for a state; false when it was spent before.
    bool spend(const SignInState& state, std::time_t now);

  private:
    std::mutex mutex_;
    std::map<std::string, std::time_t> spent_;  // jti → exp; guarded by mutex_
};

}  // namespace kovanta::oauth
