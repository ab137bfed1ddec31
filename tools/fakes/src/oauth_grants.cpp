/*
 * Keeps the codes and tokens handed out so far in three maps from random text to the grant behind
 * it, and compares scope lists. Issuing stores a copy of the grant under a new key, and lookups
 * return copies, so callers never hold a reference into a map after the lock is released. Codes
 * are removed when redeemed; tokens stay until clear.
 */
#include "oauth_grants.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "double_support.hpp"

namespace fakes {
namespace {

// Lower-cases each word and drops duplicates; the sorted order of the set is what scope_covers
// relies on.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    for (std::string word; in >> word;) {
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out.insert(word);
    }
    return out;
}

// Takes no lock: callers already hold mutex_, which must not be locked twice by one thread.
std::optional<OAuthGrant> find(const std::map<std::string, OAuthGrant>& map,
                               const std::string& key) {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Order and repetition do not matter: "Mail.Send openid" covers "OPENID". An empty `wanted` is
// covered by anything.
bool scope_covers(const std::string& granted, const std::string& wanted) {
    const auto have = words(granted);
    const auto need = words(wanted);
    return std::includes(have.begin(), have.end(), need.begin(), need.end());
}

std::string OAuthGrants::issue_code(const OAuthGrant& grant) {
    const std::string code = "code-" + random_hex(24);
    std::lock_guard lock(mutex_);
    codes_[code] = grant;
    return code;
}

// Lookup and removal happen under one lock, so of two simultaneous calls with the same code only
// one gets the grant.
std::optional<OAuthGrant> OAuthGrants::redeem_code(const std::string& code) {
    std::lock_guard lock(mutex_);
    auto grant = find(codes_, code);
    codes_.erase(code);
    return grant;
}

std::optional<OAuthGrant> seeded_grant(const nlohmann::json& seeds, const std::string& token,
                                       const std::string& client_id,
                                       const std::string& default_scope) {
    if (!seeds.is_object() || !seeds.contains(token)) return std::nullopt;
    const auto& seed = seeds.at(token);
    // Seeded grants count as offline and have no redirect_uri. A seed that is neither text nor an
    // object still gives a grant, with an empty email.
    OAuthGrant grant{client_id, "", default_scope, "", true};
    if (seed.is_string()) {
        grant.email = seed.get<std::string>();
    } else if (seed.is_object()) {
        grant.email = seed.value("email", "");
        grant.scope = seed.value("scope", default_scope);
    }
    return grant;
}

std::string OAuthGrants::issue_refresh_token(const OAuthGrant& grant) {
    const std::string token = "refresh-" + random_hex(32);
    std::lock_guard lock(mutex_);
    refresh_[token] = grant;
    return token;
}

// Leaves the entry in place, so the same token can be used repeatedly.
std::optional<OAuthGrant> OAuthGrants::refresh_grant(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return find(refresh_, token);
}

std::string OAuthGrants::issue_access_token(const OAuthGrant& grant) {
    const std::string token = "access-" + random_hex(32);
    std::lock_guard lock(mutex_);
    access_[token] = grant;
    return token;
}

std::optional<OAuthGrant> OAuthGrants::access_grant(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return find(access_, token);
}

void OAuthGrants::clear() {
    std::lock_guard lock(mutex_);
    codes_.clear();
    refresh_.clear();
    access_.clear();
}

}  // namespace fakes
