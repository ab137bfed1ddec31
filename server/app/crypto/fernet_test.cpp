/*
 * Holds Fernet to the JSON vectors under KOVANTA_CONFORMANCE_DIR and then to properties of its
 * own: damaged tokens, fresh tokens, key format and foreign keys. The vectors are repeatable
 * because the test passes in the IV and the clock; unix_seconds() turns their written times into
 * the numbers that encrypt and decrypt take.
 */
#include "app/crypto/fernet.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/crypto/base64.hpp"

namespace kovanta {
namespace {

using nlohmann::json;

json vectors(const std::string& name) {
    std::ifstream in(std::string(KOVANTA_CONFORMANCE_DIR) + "/fernet/" + name);
    // EXPECT_TRUE does not stop the function. With a missing file the parse below throws, which
    // fails the calling test as well.
    EXPECT_TRUE(in) << name;
    return json::parse(in);
}

// "1985-10-26T01:20:00-07:00" as Unix seconds.
std::int64_t unix_seconds(const std::string& rfc3339) {
    int y, mo, d, h, mi, s, oh, om;
    char sign;
    // All nine fields are required, so a time ending in "Z" instead of a numeric offset throws.
    if (std::sscanf(rfc3339.c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign,
                    &oh, &om) != 9)
        throw std::invalid_argument(rfc3339);
    using namespace std::chrono;
    const sys_days day = year{y} / month{static_cast<unsigned>(mo)} / static_cast<unsigned>(d);
    const auto offset = hours{oh} + minutes{om};
    // Subtracting the offset gives UTC: 01:20 at -07:00 becomes 08:20, and the example above comes
    // to 499162800.
    const auto utc = day + hours{h} + minutes{mi} + seconds{s} - (sign == '-' ? -offset : offset);
    return duration_cast<seconds>(utc.time_since_epoch()).count();
}

constexpr const char* kKey = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";

TEST(Fernet, GeneratesTheVectorTokenByteForByte) {
    for (const auto& v : vectors("generate.json")) {
        Fernet::Iv iv{};
        for (size_t i = 0; i < iv.size(); ++i) iv[i] = v["iv"][i].get<std::uint8_t>();
        const Fernet fernet(v["secret"].get<std::string>());
        EXPECT_EQ(fernet.encrypt(v["src"].get<std::string>(), iv, unix_seconds(v["now"])),
                  v["token"].get<std::string>());
    }
}

TEST(Fernet, VerifiesTheVectorTokens) {
    for (const auto& v : vectors("verify.json")) {
        const Fernet fernet(v["secret"].get<std::string>());
        EXPECT_EQ(fernet.decrypt(v["token"].get<std::string>(), v["ttl_sec"].get<std::int64_t>(),
                                 unix_seconds(v["now"])),
                  v["src"].get<std::string>())
            << v["ttl_sec"];
    }
}

TEST(Fernet, RejectsEveryInvalidVector) {
    for (const auto& v : vectors("invalid.json")) {
        const Fernet fernet(v["secret"].get<std::string>());
        EXPECT_EQ(fernet.decrypt(v["token"].get<std::string>(), v["ttl_sec"].get<std::int64_t>(),
                                 unix_seconds(v["now"])),
                  std::nullopt)
            << v["desc"];
    }
}

TEST(Fernet, WithoutTtlAnExpiredOrFutureTokenStillOpens) {
    for (const auto& v : vectors("invalid.json")) {
        const std::string desc = v["desc"];
        // Picks the vectors that are refused only for their time, going by the description text.
        // An entry whose description is worded differently is skipped without notice.
        if (desc != "expired TTL" && desc.find("far-future") == std::string::npos) continue;
        // Both vectors seal an empty text.
        EXPECT_EQ(Fernet(kKey).decrypt(v["token"].get<std::string>()),
                  std::optional<std::string>(""))
            << desc;
    }
}

TEST(Fernet, AnyFlippedBitOfATokenIsRejected) {
    const Fernet fernet(kKey);
    const std::string raw = *urlsafe_b64decode(fernet.encrypt("秘密のパスワード"));
    // Works on the decoded bytes so that each flip hits exactly one byte of the token. Byte 0
    // fails the version check; the others, tag included, make the tag comparison fail.
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string damaged = raw;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        EXPECT_EQ(fernet.decrypt(urlsafe_b64encode(damaged)), std::nullopt) << "byte " << i;
    }
    // The text has 24 bytes, so the token has 25 + 32 + 32 = 89. Cutting 16 leaves 73, which still
    // passes the size and block checks, so only the tag can refuse it.
    EXPECT_EQ(fernet.decrypt(urlsafe_b64encode(raw.substr(0, raw.size() - 16))), std::nullopt);
    EXPECT_EQ(fernet.decrypt(""), std::nullopt);
}

TEST(Fernet, SealsAFreshTokenEachTimeAndOpensItsOwn) {
    const Fernet fernet(kKey);
    // Lengths 0 and 16 sit on block borders, where the padding fills a whole extra block.
    const std::string texts[] = {"", "a", std::string(16, 'x'),
                                 "東京都千代田区丸の内一丁目 SMTP パスワード"};
    for (const auto& text : texts) {
        const std::string first = fernet.encrypt(text);
        // Both tokens may carry the same second, so the difference has to come from the IV.
        EXPECT_NE(first, fernet.encrypt(text)) << text;
        EXPECT_EQ(fernet.decrypt(first), text);
        EXPECT_EQ(fernet.decrypt(first, 60, unix_seconds("2100-01-01T00:00:00+00:00")),
                  std::nullopt)
            << "a ttl still applies when asked for: " << text;
    }
}

TEST(Fernet, AcceptsOnlyPaddedUrlSafeKeysOf32Bytes) {
    EXPECT_TRUE(Fernet::is_valid_key(kKey));
    const std::string bad_keys[] = {
        "",
        "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4",     // padding missing
        "cw/0x689RpI+jtRR7oE8h/eQsKImvJapLeSbXpwF4e4=",    // standard alphabet
        "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=\n",  // trailing line break
        "BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw==",    // 44 characters but 31 bytes
        "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=cw_0",
    };
    for (const auto& key : bad_keys) {
        EXPECT_FALSE(Fernet::is_valid_key(key)) << key;
        // The braces matter: Fernet(key) as a statement would declare a new variable named key
        // instead of calling the constructor.
        EXPECT_THROW(Fernet{key}, std::invalid_argument) << key;
    }
}

TEST(Fernet, AnotherKeyCannotOpenTheToken) {
    const std::string token = Fernet(kKey).encrypt("hello");
    // Thirty-two equal bytes still form a valid key, so the constructor accepts it and the refusal
    // comes from the tag.
    const std::string other = urlsafe_b64encode(std::string(32, '\x07'));
    EXPECT_EQ(Fernet(other).decrypt(token), std::nullopt);
}

}  // namespace
}  // namespace kovanta
