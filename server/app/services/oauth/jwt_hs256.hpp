#pragma once
// JSON Web Tokens signed with HMAC-SHA256 (HS256 only) over libjwt. Pure functions; safe from any
// thread.
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kovanta::oauth {

// A compact token of `claims` (a JSON object of texts and whole numbers) under `key`.
// Throws std::runtime_error when libjwt refuses.
std::string sign_hs256(const nlohmann::json& claims, std::string_view key);

// The claims of `token` when its header names HS256 and its signature, computed over the segments
// as received, matches under `key`; with `now`, also only while `now` is before a numeric "exp"
// (a token without one is refused). Nothing for every other token, including "alg": "none".
std::optional<nlohmann::json> verify_hs256(const std::string& token, std::string_view key,
                                           std::optional<std::time_t> now);

}  // namespace kovanta::oauth
