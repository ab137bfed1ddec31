/*
 * Sends one fixed mail through each provider's faked endpoint and inspects the recorded request,
 * then checks how refusals are worded. The access tokens come from a real run of access_token
 * against the faked token endpoint, so the token client takes part in these tests too.
 */
#include "app/services/oauth/provider_send.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "app/crypto/base64.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/token_client.hpp"
#include "app/testing/oauth_fakes.hpp"

namespace kovanta::oauth {
namespace {

class ProviderSend : public testing::OAuthFakesTest {
  protected:
    void SetUp() override {
        OAuthFakesTest::SetUp();
        // Both providers know the same refresh token, so fresh_token works with either.
        fakes().set_config(
            {{"google", {{"refresh_tokens", {{"rt-seeded", "owner@example.jp"}}}}},
             {"microsoft", {{"refresh_tokens", {{"rt-seeded", "owner@example.jp"}}}}}});
    }
};

// message_id stays empty, so the Gmail message has to come with a newly made one.
const OutgoingMail kMail{"owner@example.jp", "株式会社テスト商事", "info@target.co.jp", "ご提案",
                         "山田様\n本文です。"};

// A refresh token that comes back with the grant is dropped; each call starts from "rt-seeded"
// again.
std::string fresh_token(const Provider& provider) {
    return access_token(provider, {"rt-seeded", "owner@example.jp"}).access_token;
}

TEST_F(ProviderSend, GmailGetsTheMimeMessageAsPaddedUrlSafeBase64) {
    const auto gmail = provider("gmail");
    const auto token = fresh_token(gmail);
    send(gmail, token, kMail);
    const auto sent = fakes().requests("/gmail/v1/users/me/messages/send");
    ASSERT_EQ(sent.size(), 1u);
    const auto payload = nlohmann::json::parse(sent[0]["body"].get<std::string>());
    // Exactly one member: nothing may travel beside `raw`.
    ASSERT_EQ(payload.size(), 1u) << payload.dump();
    const auto raw = urlsafe_b64decode(payload["raw"].get<std::string>());
    ASSERT_TRUE(raw) << "not padded URL-safe Base64";
    // rfind with position 0 tests the start, so From must be the first header. "=?" opens an
    // encoded word, needed because the display name is not ASCII.
    EXPECT_EQ(raw->rfind("From: =?", 0), 0u) << *raw;
    EXPECT_NE(raw->find("<owner@example.jp>\r\n"), std::string::npos) << *raw;
    // The leading line break ties the match to the start of a header line, so the end of
    // "Reply-To:" could not satisfy it.
    EXPECT_NE(raw->find("\r\nTo: info@target.co.jp\r\n"), std::string::npos) << *raw;
    EXPECT_NE(raw->find("\r\nMessage-Id: <"), std::string::npos) << *raw;
    // Date: now in local time with its offset ("Fri, 18 Dec 2026 14:05:09 +0900").
    const std::regex date(R"(\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{2} [A-Z][a-z]{2} \d{4} )"
                          R"(\d{2}:\d{2}:\d{2} [+-]\d{4}\r\n)");
    EXPECT_TRUE(std::regex_search(*raw, date)) << *raw;
    for (const char* absent : {"Reply-To:", "List-Unsubscribe:"}) {
        EXPECT_EQ(raw->find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(sent[0]["headers"].dump().find("Bearer " + token), std::string::npos);
}

TEST_F(ProviderSend, GraphGetsSubjectTextBodyAndTheOneRecipient) {
    const auto m365 = provider("m365");
    send(m365, fresh_token(m365), kMail);
    const auto sent = fakes().requests("/v1.0/me/sendMail");
    ASSERT_EQ(sent.size(), 1u);
    // Compared as parsed JSON, so member order does not matter but an extra member would fail. The
    // \n in the raw string is a JSON escape and parses to the line break in kMail.
    EXPECT_EQ(nlohmann::json::parse(sent[0]["body"].get<std::string>()),
              nlohmann::json::parse(R"({"message": {"subject": "ご提案",
                  "body": {"contentType": "Text", "content": "山田様\n本文です。"},
                  "toRecipients": [{"emailAddress": {"address": "info@target.co.jp"}}]},
                  "saveToSentItems": true})"));
}

TEST_F(ProviderSend, RefusedSendNamesTheStatusAndTheAnswersStart) {
    const auto m365 = provider("m365");
    // The script matches the send path only, so the token request in fresh_token is still answered
    // normally. The body is longer than the 200 characters an error keeps.
    fakes().script(
        {{"path", "/v1.0/me/sendMail"}, {"status", 503}, {"body", std::string(300, 'x')}});
    try {
        send(m365, fresh_token(m365), kMail);
        ADD_FAILURE() << "no error";
    } catch (const OAuthError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "送信に失敗しました（HTTP 503）: " + std::string(200, 'x'));
    }
    try {
        // A token the fakes never issued gets 401 with a JSON body. The comparison stops at its
        // opening brace, so the provider's wording is left open.
        send(provider("gmail"), "access-unknown", kMail);
        ADD_FAILURE() << "no error";
    } catch (const OAuthError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("送信に失敗しました（HTTP 401）: {", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace kovanta::oauth
