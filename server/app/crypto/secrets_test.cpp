/*
 * Pins the key derivation to fixed results, then checks that SecretBox round-trips text, rejects
 * tokens it cannot verify and prefers an explicit key, and that mask counts code points rather
 * than bytes.
 */
#include "app/crypto/secrets.hpp"

#include <gtest/gtest.h>

#include "app/errors/settings_error.hpp"

namespace kovanta {
namespace {

// Leaving out encryption_key passes an empty one, which makes the box use the key derived from
// secret_key.
SecretBox box_with(const std::string& secret_key, const std::string& encryption_key = "") {
    return SecretBox(secret_key, encryption_key);
}

// If these results change, values already sealed under a derived key no longer open, so new
// expected strings are not a harmless update.
TEST(DeriveEncryptionKey, IsPinnedBecauseStoredSecretsDependOnIt) {
    EXPECT_EQ(derive_encryption_key("test-secret"), "sdVYNW3ssB-pGibCWADYvG0zuFp5jSSG56U_u_DCqja=");
    EXPECT_EQ(derive_encryption_key("山田の秘密"), "fGqClCqyd4YUlgdHXvDoTQImQg2ixco1MRDoMnkbVWM=");
}

TEST(SecretBox, RoundTripsAndKeepsEmptyEmpty) {
    const SecretBox box = box_with("test-secret");
    for (const std::string value : {"sk-abc123", "パスワード🔑", R"({"user":"a@b.jp"})"}) {
        const std::string token = box.encrypt(value);
        EXPECT_NE(token, value);
        EXPECT_EQ(box.decrypt(token), value);
    }
    EXPECT_EQ(box.encrypt(""), "");
    EXPECT_EQ(box.decrypt(""), "");
}

TEST(SecretBox, ATokenThatDoesNotVerifyOpensToEmptyText) {
    const std::string token = box_with("old-secret").encrypt("sk-abc123");
    const SecretBox box = box_with("new-secret");
    // The damaged token keeps its length, since eight characters are cut and eight put back; this
    // changes the signature at its end rather than its size.
    struct {
        const char* what;
        std::string value;
    } cases[] = {
        {"sealed under another secret", token},
        {"damaged", token.substr(0, token.size() - 8) + "AAAAAAA="},
        {"truncated", token.substr(0, 20)},
        {"not a token", "plain text"},
        {"not Base64", "%%%%"},
    };
    for (const auto& c : cases) EXPECT_EQ(box.decrypt(c.value), "") << c.what;
}

TEST(SecretBox, AnExplicitKeyReplacesTheDerivedOne) {
    const std::string key = derive_encryption_key("somewhere-else");
    const SecretBox explicit_box = box_with("test-secret", key);
    const SecretBox derived_box = box_with("test-secret");
    const std::string token = explicit_box.encrypt("value");

    // A bare Fernet with the same key opens the token, so the explicit key was used unchanged; the
    // derived box fails although it shares the secret_key.
    EXPECT_EQ(Fernet(key).decrypt(token), "value");
    EXPECT_EQ(derived_box.decrypt(token), "");
    EXPECT_THROW(box_with("test-secret", "not-a-key"), SettingsError);
}

TEST(Mask, CountsCodePointsAndShowsTheLastFour) {
    const std::string bullets = "••••••••";
    // Seven and eight letters stand on either side of the threshold. The last case has 8 code
    // points in 20 bytes, so a tail of four bytes would show one symbol instead of four.
    struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {"", bullets},
        {"abcdefg", bullets},
        {"abcdefgh", bullets + "efgh"},
        {"sk-1234567890", bullets + "7890"},
        {"あいうえおかき", bullets},  // 21 bytes, 7 code points
        {"東京都千代田区丸の内", bullets + "区丸の内"},
        {"pass🔑🔑🔑🔑", bullets + "🔑🔑🔑🔑"},
    };
    for (const auto& c : cases) EXPECT_EQ(mask(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace kovanta
