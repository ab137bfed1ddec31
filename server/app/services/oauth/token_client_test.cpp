/*
 * Runs both token exchanges against a fake provider and checks what comes back as well as what was
 * sent. Each test takes a provider description from the fixture, gets a code from consent_code or
 * seeds refresh tokens through set_config, makes the call, and then reads the result or the
 * recorded requests. The fake keeps state within a test, so a redeemed code stays spent for the
 * steps after it. Refusals are compared by their text, while an unreachable provider has to
 * surface as another exception type.
 */
#include "app/services/oauth/token_client.hpp"

#include <gtest/gtest.h>

#include "app/services/oauth/oauth_error.hpp"
#include "app/testing/oauth_fakes.hpp"

namespace kovanta::oauth {
namespace {

using TokenClient = testing::OAuthFakesTest;

// Turns a refusal into its text, so that one expectation covers both the throw and the wording. A
// call that succeeds gives the marker, which equals none of the expected texts. Only OAuthError is
// caught: a MailError passes through and fails the test.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const OAuthError& e) {
        return e.what();
    }
    return "(no OAuthError)";
}

TEST_F(TokenClient, CodeBecomesTheRefreshTokenAndTheSignedInAddress) {
    const auto gmail = provider("gmail");
    const auto sign_in = exchange_code(gmail, testing::kTestRedirect, consent_code(gmail));
    EXPECT_EQ(sign_in.email, "user@example.com");
    // rfind from position 0 can match only at the start, so this is a prefix check: "refresh-1"
    // gives 0, "x-refresh-1" gives npos.
    EXPECT_EQ(sign_in.refresh_token.rfind("refresh-", 0), 0u) << sign_in.refresh_token;
    const auto token_calls = fakes().requests("/token");
    ASSERT_EQ(token_calls.size(), 1u);
    EXPECT_EQ(token_calls[0]["headers"].dump().find("test-google-secret"), std::string::npos);

    // A Microsoft account without a mailbox address is known by its sign-in name.
    fakes().set_config(
        {{"microsoft",
          {{"user", {{"mail", ""}, {"userPrincipalName", "upn@t.onmicrosoft.com"}}}}}});
    const auto m365 = provider("m365");
    const auto redirect = redirect_uri("http://127.0.0.1:8765", "m365");
    // The consent and the exchange get the same redirect, as the exchange must repeat the one from
    // the sign-in. The empty `mail` configured above then makes the sign-in name the address.
    EXPECT_EQ(exchange_code(m365, redirect, consent_code(m365, redirect)).email,
              "upn@t.onmicrosoft.com");
}

TEST_F(TokenClient, RefreshKeepsGooglesTokenAndStoresMicrosoftsRotation) {
    // Each seeded refresh token is mapped to the address it belongs to, so the refreshes below
    // need no consent first.
    fakes().set_config({{"google", {{"refresh_tokens", {{"rt-google", "owner@example.jp"}}}}},
                        {"microsoft", {{"refresh_tokens", {{"rt-ms", "owner@example.jp"}}}}}});
    const auto google = access_token(provider("gmail"), {"rt-google", "owner@example.jp"});
    EXPECT_FALSE(google.rotated);
    // Without a new refresh token in the answer, the sign-in comes back equal to the one passed
    // in.
    EXPECT_EQ(google.sign_in, (SignIn{"rt-google", "owner@example.jp"}));
    EXPECT_FALSE(google.access_token.empty());

    const auto ms = access_token(provider("m365"), {"rt-ms", "owner@example.jp"});
    EXPECT_TRUE(ms.rotated);
    EXPECT_NE(ms.sign_in.refresh_token, "rt-ms");
    // Rotation replaces the refresh token alone; the address is carried over from the sign-in
    // passed in.
    EXPECT_EQ(ms.sign_in.email, "owner@example.jp");
    // The longer path picks out Microsoft's call, so the Google refresh made earlier in this test
    // is not counted.
    const auto sent = fakes().requests("/common/oauth2/v2.0/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0]["body"].get<std::string>().find("grant_type=refresh_token"),
              std::string::npos);
    EXPECT_NE(sent[0]["body"].get<std::string>().find("scope=offline_access"), std::string::npos);
}

TEST_F(TokenClient, RefusalsBecomeTheProvidersTextOrTheStatus) {
    const auto gmail = provider("gmail");
    const auto m365 = provider("m365");
    EXPECT_EQ(refusal([&] {
                  access_token(gmail, {"rt-revoked-0001", ""});
              }),
              "Token has been expired or revoked.");
    EXPECT_EQ(refusal([&] {
                  access_token(m365, {"rt-revoked-0001", ""});
              }),
              "AADSTS70008: The provided authorization code or refresh token has expired due to "
              "inactivity.");
    // An empty refresh token has a text of its own instead of one from the provider.
    EXPECT_EQ(refusal([&] {
                  access_token(gmail, {"", "a@example.jp"});
              }),
              "連携情報にリフレッシュトークンがありません");

    // Each row pairs a scripted answer with the text it must lead to. The description is used when
    // there is one, then the `error` code, then the HTTP status. Status 200 alone is not success:
    // without an access token, or with the number 42 in its place, the text is "HTTP 200".
    const struct {
        nlohmann::json answer;
        std::string error;
    } scripted[] = {
        {{{"status", 400}, {"body", "Bad Request"}}, "HTTP 400"},  // plain text: no JSON read
        {{{"status", 200}, {"json", {{"token_type", "Bearer"}}}}, "HTTP 200"},
        {{{"status", 400}, {"json", {{"error", "invalid_grant"}}}}, "invalid_grant"},
        {{{"status", 200}, {"json", {{"access_token", 42}}}}, "HTTP 200"},
        // A provider that quotes what it was sent shows neither the secret nor the token.
        {{{"status", 401},
          {"json", {{"error_description", "test-google-secret / rt-seeded refused"}}}},
         "*** / *** refused"},
    };
    for (const auto& c : scripted) {
        // The table is const, so the path naming the endpoint to script is added to a copy.
        auto answer = c.answer;
        answer["path"] = "/token";
        fakes().script(answer);
        EXPECT_EQ(refusal([&] {
                      access_token(gmail, {"rt-seeded", ""});
                  }),
                  c.error)
            << c.answer.dump();
    }
}

TEST_F(TokenClient, ConsentWithoutARefreshTokenAndASpentCodeAreRefused) {
    const auto gmail = provider("gmail");
    const auto code = consent_code(gmail);
    // Redeems the code once, which is what makes the second exchange of the same code fail.
    exchange_code(gmail, testing::kTestRedirect, code);
    EXPECT_EQ(refusal([&] { exchange_code(gmail, testing::kTestRedirect, code); }),
              "Malformed auth code.");
    fakes().set_config({{"google", {{"no_refresh_token", true}}}});
    // A new consent is needed here, because the earlier code is spent and would be refused for
    // that reason instead.
    EXPECT_EQ(refusal([&] { exchange_code(gmail, testing::kTestRedirect, consent_code(gmail)); }),
              kNoRefreshTokenError);
}

TEST_F(TokenClient, UnconfiguredClientAndUnreachableProviderAreToldApart) {
    auto gmail = provider("gmail");
    gmail.client_secret.clear();
    EXPECT_EQ(refusal([&] {
                  access_token(gmail, {"rt", ""});
              }),
              "Gmail連携は現在ご利用いただけません（販売元の設定待ち）");
    // No recorded request shows that the missing client secret is noticed before anything is sent.
    EXPECT_TRUE(fakes().requests("/token").empty());

    auto gone = provider("gmail");
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // without an answer from a provider.
    gone.token_url = "http://127.0.0.1:1/token";
    // Spelled out instead of using refusal(), since the exception type is the point here: no
    // exception and an OAuthError both count as failures.
    try {
        access_token(gone, {"rt", ""});
        ADD_FAILURE() << "no error";
    } catch (const OAuthError&) {
        ADD_FAILURE() << "an unreachable provider is not a refusal";
    } catch (const mail::MailError& e) {
        EXPECT_EQ(e.kind(), "ConnectionError");
    }
}

}  // namespace
}  // namespace kovanta::oauth
