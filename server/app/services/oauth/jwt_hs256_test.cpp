#include "app/services/oauth/jwt_hs256.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/crypto/base64.hpp"

namespace kovanta::oauth {
namespace {

nlohmann::json vectors() {
    std::ifstream in(std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "jwt" / "jwt_hs256.json");
    return nlohmann::json::parse(in);
}

// The RFC examples and the cases derived from them: expiry against a given clock, "alg": "none",
// a payload changed under a kept signature, a key with one bit flipped.
TEST(JwtHs256, VerifiesThePublishedVectors) {
    const auto cases = vectors()["verification_cases"];
    ASSERT_EQ(cases.size(), 7u);
    for (const auto& c : cases) {
        const auto name = c["name"].get<std::string>();
        const auto key = urlsafe_b64decode_nopad(c["key_b64url"].get<std::string>());
        ASSERT_TRUE(key) << name;
        std::optional<std::time_t> now;
        if (c["now"].is_number()) now = c["now"].get<std::time_t>();
        const auto claims = verify_hs256(c["token"].get<std::string>(), *key, now);
        EXPECT_EQ(claims.has_value(), c["valid"].get<bool>()) << name;
        if (claims) {
            EXPECT_EQ(*claims, vectors()["rfc7515_a1"]["claims"]) << name;
        }
    }
}

TEST(JwtHs256, SignsWhatItVerifiesAndOnlyUnderTheSameKey) {
    const nlohmann::json claims = {{"t", "テナント"}, {"exp", 2000000000}};
    const auto token = sign_hs256(claims, "server-secret");
    EXPECT_EQ(verify_hs256(token, "server-secret", 1999999999), claims);
    EXPECT_FALSE(verify_hs256(token, "server-secret", 2000000000));
    EXPECT_FALSE(verify_hs256(token, "other-secret", std::nullopt));
    EXPECT_FALSE(verify_hs256(token, "", std::nullopt));  // no key must not mean no check
    EXPECT_FALSE(verify_hs256(sign_hs256({{"t", "x"}}, "k"), "k", 1));  // no exp, clock given
    for (const char* broken : {"", "a.b", "a.b.c", "..."}) {
        EXPECT_FALSE(verify_hs256(broken, "server-secret", std::nullopt)) << broken;
    }
}

}  // namespace
}  // namespace kovanta::oauth
