/*
 * Checks size, alphabet and variation of real random output, so no exact token is compared.
 */
#include "app/crypto/random.hpp"

#include <gtest/gtest.h>

#include "app/crypto/base64.hpp"

namespace kovanta {
namespace {

TEST(Random, TokensHaveTheLengthsTheEntryWritesAndDiffer) {
    EXPECT_EQ(random_bytes(0), "");
    EXPECT_EQ(random_bytes(16).size(), 16u);

    const std::string secret = urlsafe_b64_token(48);
    // 48 bytes are 16 groups of three, each giving four characters.
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(urlsafe_b64decode_nopad(secret)->size(), 48u);
    EXPECT_EQ(secret.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);

    const std::string token = urlsafe_b64_token(32);
    // Ten full groups give 40 characters and the two left-over bytes give 3.
    EXPECT_EQ(token.size(), 43u);
    EXPECT_NE(token, urlsafe_b64_token(32));
}

}  // namespace
}  // namespace kovanta
