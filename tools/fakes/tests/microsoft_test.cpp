/*
 * Walks a fake Microsoft identity and Graph service through a sign-in: the authorize redirect
 * carries a code, the code is traded for tokens, and an access token opens /v1.0/me and sendMail.
 * The fixture wraps the two identity endpoints; refresh() goes through token(), which adds the
 * client credentials. Tests that skip consent seed a refresh token with set_config, and must do so
 * before calling refresh().
 */
#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

const std::string kMicrosoftRedirect = "http://127.0.0.1:8766/oauth/m365/callback";
// offline_access is the scope that asks for a refresh token, which the sign-in test needs.
// Mail.Send is what sendMail checks for.
const std::string kMicrosoftScope = "offline_access openid email User.Read Mail.Send";
const std::string kToken = "/common/oauth2/v2.0/token";

// nlohmann::json reads a brace list as an object only if its elements are pairs starting with a
// string. The extra brace level around emailAddress therefore makes toRecipients an array holding
// one object.
const nlohmann::json kMail = {
    {"message",
     {{"subject", "ご提案"},
      {"body", {{"contentType", "Text"}, {"content", "本文"}}},
      {"toRecipients", {{{"emailAddress", {{"address", "lead@example.jp"}}}}}}}},
    {"saveToSentItems", true}};

class MicrosoftTest : public DoubleTest {
  protected:
    Reply authorize() {
        const httplib::Params params = {{"client_id", "test-ms-client"},
                                        {"redirect_uri", kMicrosoftRedirect},
                                        {"response_type", "code"},
                                        {"scope", kMicrosoftScope},
                                        {"state", "S1"},
                                        {"prompt", "select_account"}};
        // The values need percent-encoding, as the scope contains spaces and redirect_uri is a
        // whole URL.
        return get("/common/oauth2/v2.0/authorize?" + httplib::detail::params_to_query_str(params));
    }
    Reply token(httplib::Params form) {
        form.emplace("client_id", "test-ms-client");
        // Params is a multimap, so emplacing over a caller's client_secret would send two values
        // instead of replacing one. client_id has no such check, which is why the unknown-client
        // case posts its form directly.
        if (!form.count("client_secret")) form.emplace("client_secret", "test-ms-secret");
        return post_form(kToken, form);
    }
    Reply refresh(const std::string& refresh_token, const std::string& scope = kMicrosoftScope) {
        return token(
            {{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}, {"scope", scope}});
    }
};

TEST_F(MicrosoftTest, SignInRotatesRefreshTokensAndSendsMail) {
    const auto consent = authorize();
    ASSERT_EQ(consent.status, 302) << consent.body;
    EXPECT_EQ(consent.location_param("state"), "S1");
    const auto tokens = token({{"grant_type", "authorization_code"},
                               {"code", consent.location_param("code")},
                               {"redirect_uri", kMicrosoftRedirect}})
                            .json();
    // Stops the test here, because operator[] on a const json object is undefined for a missing
    // key.
    ASSERT_TRUE(tokens.contains("refresh_token")) << tokens;
    EXPECT_EQ(tokens["token_type"], "Bearer");
    EXPECT_EQ(tokens["expires_in"], 3599);

    const auto renewed = refresh(tokens["refresh_token"]).json();
    ASSERT_TRUE(renewed.contains("refresh_token"));
    EXPECT_NE(renewed["refresh_token"], tokens["refresh_token"]) << "Microsoft rotates it";
    EXPECT_EQ(refresh(tokens["refresh_token"]).status, 200) << "the old one stays valid a while";

    // Graph gets the access token from the refresh, not the one from the code, so a renewed token
    // is shown to work as well.
    const std::string access = renewed["access_token"];
    const auto me = get("/v1.0/me", bearer(access)).json();
    EXPECT_EQ(me["mail"], "user@example.com");
    EXPECT_EQ(me["userPrincipalName"], "user@example.com");
    const auto sent = post_json("/v1.0/me/sendMail", kMail, bearer(access));
    EXPECT_EQ(sent.status, 202);
    EXPECT_TRUE(sent.body.empty());
}

TEST_F(MicrosoftTest, AnAccountWithoutMailboxHasNullMail) {
    fakes_.set_config(
        {{"microsoft",
          {{"user", {{"mail", ""}, {"userPrincipalName", "taro@example.onmicrosoft.com"}}},
           {"refresh_tokens", {{"rt-1", ""}}}}}});
    // The config lists rt-1, so no consent step is needed. An unlisted token such as rt-0 would
    // get invalid_grant.
    const std::string access = refresh("rt-1").json()["access_token"];
    const auto me = get("/v1.0/me", bearer(access)).json();
    EXPECT_TRUE(me["mail"].is_null()) << me;
    EXPECT_EQ(me["userPrincipalName"], "taro@example.onmicrosoft.com");
}

TEST_F(MicrosoftTest, ErrorsHaveTheIdentityAndGraphShapes) {
    fakes_.set_config({{"microsoft", {{"refresh_tokens", {{"rt-1", "owner@example.jp"}}}}}});
    // The replies are members, so the requests run in row order while the array is initialised,
    // and the loop below only compares.
    struct TokenCase {
        const char* name;
        Reply reply;
        int status;
        const char* error;
        int code;
    } const token_cases[] = {
        {"wrong secret",
         token(
             {{"grant_type", "refresh_token"}, {"refresh_token", "rt-1"}, {"client_secret", "x"}}),
         401, "invalid_client", 7000215},
        {"unknown client", post_form(kToken, {{"client_id", "x"}, {"grant_type", "refresh_token"}}),
         400, "unauthorized_client", 700016},
        {"revoked refresh token", refresh("rt-0"), 400, "invalid_grant", 70008},
        {"scope beyond the grant", refresh("rt-1", "Mail.ReadWrite"), 400, "invalid_scope", 70011},
        {"no code", token({{"grant_type", "authorization_code"}}), 400, "invalid_request", 900144},
    };
    for (const auto& c : token_cases) {
        const auto body = c.reply.json();
        EXPECT_EQ(c.reply.status, c.status) << c.name;
        EXPECT_EQ(body["error"], c.error) << c.name;
        EXPECT_EQ(body["error_codes"], nlohmann::json({c.code})) << c.name;
        // rfind with position 0 is a prefix test. For code 70008 the description has to start with
        // AADSTS70008, and error_codes has to be [70008].
        EXPECT_EQ(body.value("error_description", "").rfind("AADSTS" + std::to_string(c.code), 0),
                  0u)
            << c.name;
    }

    // Asking for User.Read alone yields a token that sendMail refuses with 403. Using rt-1 again
    // on the next line relies on a used refresh token staying valid.
    const std::string read_only = refresh("rt-1", "User.Read").json()["access_token"];
    const std::string full = refresh("rt-1").json()["access_token"];
    auto without_recipients = kMail;
    // The rest of the mail stays valid, so the empty list alone can cause the 400.
    without_recipients["message"]["toRecipients"] = nlohmann::json::array();
    // Graph puts its code in an object under error, while the token endpoint has a plain string
    // there, so the two need separate tables.
    struct GraphCase {
        const char* name;
        Reply reply;
        int status;
        const char* code;
    } const graph_cases[] = {
        {"no token", post_json("/v1.0/me/sendMail", kMail), 401, "InvalidAuthenticationToken"},
        {"unknown token", get("/v1.0/me", bearer("access-0")), 401, "InvalidAuthenticationToken"},
        {"no Mail.Send", post_json("/v1.0/me/sendMail", kMail, bearer(read_only)), 403,
         "ErrorAccessDenied"},
        {"no recipients", post_json("/v1.0/me/sendMail", without_recipients, bearer(full)), 400,
         "ErrorInvalidRecipients"},
        {"not JSON", post("/v1.0/me/sendMail", "x", "application/json", bearer(full)), 400,
         "BadRequest"},
    };
    for (const auto& c : graph_cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.name;
        EXPECT_EQ(c.reply.json()["error"]["code"], c.code) << c.name;
    }
}

// A refusal travels back as a redirect too, and state has to survive it so that the app can match
// the answer to its request.
TEST_F(MicrosoftTest, RefusedConsentReturnsTheErrorToTheApp) {
    fakes_.set_config({{"microsoft", {{"consent", "access_denied"}}}});
    const auto refused = authorize();
    ASSERT_EQ(refused.status, 302);
    EXPECT_EQ(refused.location_param("error"), "access_denied");
    EXPECT_FALSE(refused.location_param("error_description").empty());
    EXPECT_EQ(refused.location_param("state"), "S1");
}

}  // namespace
}  // namespace fakes::testing
