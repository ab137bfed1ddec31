/*
 * Walks the Google double through OAuth sign-in, code exchange, refresh, userinfo and Gmail
 * sending, first as one successful run and then through its refusals. Values flow from step to
 * step: the redirect carries the code, the code buys the tokens, and the access token goes out as
 * a bearer header. Tests that need no sign-in page seed refresh tokens through the config and
 * start from there. The fixture's helpers fill in the valid client data, so a test states only
 * what differs.
 */
#include <openssl/evp.h>

#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

// Nothing has to listen here: the client does not follow redirects, and the tests only read the
// Location header. Authorization and exchange both send this same value.
const std::string kRedirect = "http://127.0.0.1:8766/oauth/gmail/callback";
const std::string kScope = "openid email https://www.googleapis.com/auth/gmail.send";

std::string base64url(const std::string& bytes) {
    // Base64 turns every started group of three bytes into four characters, and EVP_EncodeBlock
    // adds a terminating NUL. Four bytes need 4 * 2 + 1 = 9; the call returns 8, and the resize
    // below cuts off the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    // Only the two characters that differ in the URL-safe alphabet are swapped; the "=" padding
    // stays.
    for (auto& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

// Bytes whose standard Base64 holds "+" and "/", so a wrong alphabet shows.
const std::string kMessage =
    "From: =?UTF-8?B?5bqX?= <user@example.com>\r\nTo: lead@example.jp\r\n"
    "Subject: =?UTF-8?B?44GU5o+Q5qGI?=\r\n\r\n\xfb\xff\xbf本文\r\n";

// Adds one helper per OAuth or Gmail step. Each returns the raw reply without checking it, so the
// same helpers serve the refusal tests.
class GoogleOAuthTest : public DoubleTest {
  protected:
    // The extra text is appended to the encoded query as it is, so it has to start with "&" and be
    // encoded already. The default asks for offline access, on which the refresh token depends.
    Reply authorize(const std::string& extra = "&access_type=offline&prompt=consent") {
        httplib::Params params = {{"client_id", "test-google-client"},
                                  {"redirect_uri", kRedirect},
                                  {"response_type", "code"},
                                  {"scope", kScope},
                                  {"state", "S1"}};
        return get("/o/oauth2/v2/auth?" + httplib::detail::params_to_query_str(params) + extra);
    }
    Reply exchange(const std::string& code) {
        return post_form("/token", {{"grant_type", "authorization_code"},
                                    {"code", code},
                                    {"redirect_uri", kRedirect},
                                    {"client_id", "test-google-client"},
                                    {"client_secret", "test-google-secret"}});
    }
    // Always sends kScope, so a test about a token's own stored scope has to post the form itself.
    Reply refresh(const std::string& token, const std::string& secret = "test-google-secret") {
        return post_form("/token", {{"grant_type", "refresh_token"},
                                    {"refresh_token", token},
                                    {"scope", kScope},
                                    {"client_id", "test-google-client"},
                                    {"client_secret", secret}});
    }
    // Sends the text unencoded by this helper, which lets tests pass a malformed message.
    Reply send(const std::string& access_token, const std::string& raw) {
        return post_json("/gmail/v1/users/me/messages/send", {{"raw", raw}}, bearer(access_token));
    }
};

// The successful path from sign-in to a second mail sent with a renewed token; each step uses what
// the one before returned.
TEST_F(GoogleOAuthTest, SignInExchangeUserinfoSendAndRefresh) {
    const auto consent = authorize();
    ASSERT_EQ(consent.status, 302) << consent.body;
    // rfind with position 0 is a prefix test: the redirect must go to the given URI, with the
    // query starting right after it.
    EXPECT_EQ(consent.header("Location").rfind(kRedirect + "?", 0), 0u);
    EXPECT_EQ(consent.location_param("state"), "S1");
    const std::string code = consent.location_param("code");

    const auto tokens = exchange(code);
    ASSERT_EQ(tokens.status, 200) << tokens.body;
    EXPECT_EQ(tokens.header("Content-Type").rfind("application/json", 0), 0u);
    const auto answer = tokens.json();
    EXPECT_EQ(answer["token_type"], "Bearer");
    EXPECT_EQ(answer["expires_in"], 3599);
    ASSERT_TRUE(answer.contains("refresh_token"));
    // The same code is offered a second time after it has already been exchanged successfully.
    EXPECT_EQ(exchange(code).json()["error"], "invalid_grant") << "a code works once";

    const std::string access = answer["access_token"];
    EXPECT_EQ(get("/v1/userinfo", bearer(access)).json()["email"], "user@example.com");
    const auto sent = send(access, base64url(kMessage));
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.json()["labelIds"], nlohmann::json({"SENT"}));

    const auto renewed = refresh(answer["refresh_token"]).json();
    EXPECT_FALSE(renewed.contains("refresh_token")) << "Google keeps the refresh token";
    // Shows that the renewed access token really works, beyond merely being present in the answer.
    EXPECT_EQ(send(renewed["access_token"], base64url(kMessage)).status, 200);
}

TEST_F(GoogleOAuthTest, TokenErrorsNameTheErrorAndDescribeIt) {
    // Seeds a known refresh token with its account, so no sign-in is needed; "rt-0" is left out on
    // purpose to stand for a revoked one.
    fakes_.set_config({{"google", {{"refresh_tokens", {{"rt-1", "owner@example.jp"}}}}}});
    // The requests run while the table is being initialised, in row order, so the config above
    // must be set first. The loop afterwards only compares stored replies.
    struct Case {
        const char* name;
        Reply reply;
        int status;
        const char* error;
    } const cases[] = {
        {"wrong secret", refresh("rt-1", "nope"), 401, "invalid_client"},
        {"revoked refresh token", refresh("rt-0"), 400, "invalid_grant"},
        {"unknown code", exchange("code-0"), 400, "invalid_grant"},
        {"no code", exchange(""), 400, "invalid_request"},
        {"other grant",
         post_form("/token", {{"grant_type", "password"},
                              {"client_id", "test-google-client"},
                              {"client_secret", "test-google-secret"}}),
         400, "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.name;
        EXPECT_EQ(c.reply.json()["error"], c.error) << c.name;
        // The default makes a missing description fail like an empty one; a body that is not JSON
        // would already fail in the lines above.
        EXPECT_FALSE(c.reply.json().value("error_description", "").empty()) << c.name;
    }
    EXPECT_EQ(refresh("rt-0").json()["error_description"], "Token has been expired or revoked.");
}

TEST_F(GoogleOAuthTest, RefusedConsentAndMissingRefreshTokens) {
    // Empty extra text leaves out access_type and prompt, so the sign-in is for online access
    // only.
    EXPECT_FALSE(exchange(authorize("").location_param("code")).json().contains("refresh_token"))
        << "online access gets no refresh token";

    // From here on the default offline request is used, so the missing token is due to the setting
    // and not to the request.
    fakes_.set_config({{"google", {{"no_refresh_token", true}}}});
    EXPECT_FALSE(exchange(authorize().location_param("code")).json().contains("refresh_token"));

    fakes_.set_config({{"google", {{"consent", "access_denied"}}}});
    const auto refused = authorize();
    // A refusal by the user travels back through the redirect like a success, with the state kept
    // and an error in place of the code.
    EXPECT_EQ(refused.location_param("error"), "access_denied");
    EXPECT_EQ(refused.location_param("state"), "S1");
    // location_param returns an empty string for an absent parameter, so this means that no code
    // was issued.
    EXPECT_EQ(refused.location_param("code"), "");

    fakes_.set_config({{"google", {{"redirect_uris", {"http://127.0.0.1:1/other"}}}}});
    // A redirect URI that is not in the configured list is refused directly with 400, not by
    // redirecting to it.
    EXPECT_EQ(authorize().status, 400);
}

TEST_F(GoogleOAuthTest, GmailChecksTokenScopeAndMessage) {
    // Shows both forms of a seeded token: a bare string is the account's address, and an object
    // can also limit the granted scope. "rt-2" is given no sending scope.
    fakes_.set_config(
        {{"google",
          {{"refresh_tokens",
            {{"rt-1", "owner@example.jp"},
             {"rt-2", {{"email", "owner@example.jp"}, {"scope", "openid email"}}}}}}}});
    const std::string access = refresh("rt-1").json()["access_token"];
    EXPECT_EQ(get("/v1/userinfo", bearer(access)).json()["email"], "owner@example.jp");

    std::string standard = base64url(kMessage);
    // Turns the URL-safe alphabet back into the standard one, keeping length and padding, so the
    // case differs from a valid message in nothing else.
    for (auto& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
    // Guards the case below: without a "+" or "/" both alphabets give the same text and the
    // refusal would prove nothing.
    ASSERT_NE(standard.find_first_of("+/"), std::string::npos);
    std::string unpadded = base64url(kMessage);
    // For "QQ==" the last other character is at index 1, so erasing from 2 leaves "QQ". With no
    // padding the index equals the length and nothing is erased.
    unpadded.erase(unpadded.find_last_not_of('=') + 1);
    // Each row sends its request during initialisation. The last one refreshes by hand without a
    // scope, so the scope stored with "rt-2" decides; 401 stands for an unknown token, 403 for a
    // known one that may not do this.
    struct Case {
        const char* name;
        Reply reply;
        int status;
    } const cases[] = {
        {"unpadded", send(access, unpadded), 200},
        {"standard alphabet", send(access, standard), 400},
        {"no recipient", send(access, base64url("Subject: x\r\n\r\nbody")), 400},
        {"no raw", post_json("/gmail/v1/users/me/messages/send", {{"raw", ""}}, bearer(access)),
         400},
        {"unknown token", send("access-0", base64url(kMessage)), 401},
        {"not the signed-in user",
         post_json("/gmail/v1/users/other@example.jp/messages/send", {{"raw", base64url(kMessage)}},
                   bearer(access)),
         403},
        {"grant without a sending scope",
         post_json("/gmail/v1/users/me/messages/send", {{"raw", base64url(kMessage)}},
                   bearer(post_form("/token", {{"grant_type", "refresh_token"},
                                               {"refresh_token", "rt-2"},
                                               {"client_id", "test-google-client"},
                                               {"client_secret", "test-google-secret"}})
                              .json()["access_token"])),
         403},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.name << ": " << c.reply.body;
    }
    // Userinfo rejects an unknown access token with the same status as sending does.
    EXPECT_EQ(get("/v1/userinfo", bearer("access-0")).status, 401);
}

}  // namespace
}  // namespace fakes::testing
