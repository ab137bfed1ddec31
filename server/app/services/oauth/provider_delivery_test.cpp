/*
 * Drives send_message against faked provider endpoints and a test jobs database. A test first
 * stores a sign-in and picks the provider with signed_in, then delivers with send_one and reads
 * back the outcome with stored. Each helper opens a unit of work of its own, so stored looks at
 * what the delivery left behind and not at its open transaction. The requests recorded by the
 * fakes show how far a delivery came before it succeeded or failed.
 */
#include "app/services/oauth/provider_delivery.hpp"

#include <gtest/gtest.h>

#include "app/config/env_settings.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "app/services/oauth/oauth_error.hpp"
#include "app/services/oauth/sign_in_store.hpp"
#include "app/services/send_queue/send_message.hpp"
#include "app/testing/jobs_database.hpp"
#include "app/testing/oauth_fakes.hpp"

namespace kovanta::oauth {
namespace {

Settings settings() {
    Settings s;
    s.secret_key = "delivery-test";
    return s;
}

class ProviderDelivery : public testing::OAuthFakesTest {
  protected:
    ProviderDelivery() : database_(std::vector<std::string>{}), box_(secret_box(settings())) {}

    // The tenant sends through `key` with this stored sign-in.
    db::Tenant signed_in(const std::string& key, const SignIn& sign_in) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        auto tenant = *db::find_tenant(uow.db(), database_.tenant_id());
        tenant.name = "株式会社テスト商事";
        tenant.options["sendVia"] = key;
        db::update_tenant_settings(uow.db(), tenant);
        store_sign_in(uow, box_, tenant.id, key, sign_in);
        uow.commit();
        return tenant;
    }

    // Calls no commit itself, so a rotated refresh token that stored finds afterwards was
    // committed inside send_message.
    void send_one(const db::Tenant& tenant) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        send_message(uow, box_, tenant, "info@target.co.jp", "件名", "本文");
    }

    // Both lookups are dereferenced unchecked: call it only for a key that signed_in has stored.
    std::pair<SignIn, std::string> stored(const std::string& key) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        return {*stored_sign_in(uow, box_, database_.tenant_id(), key),
                get_credential(uow, database_.tenant_id(), key)->masked};
    }

    testing::JobsDatabase database_;
    SecretBox box_;
};

// Each e-mail asks for its own access token, so none is ever used after it expired; a rotated
// refresh token is committed before the mail is handed over and survives a failed send.
TEST_F(ProviderDelivery, EveryMailGetsAFreshTokenAndARotationIsStoredAtOnce) {
    // The fakes group accounts under "microsoft" while the credential key is "m365". The seeded
    // token has to equal the one signed_in stores, or the first token request would be refused.
    fakes().set_config({{"microsoft", {{"refresh_tokens", {{"rt-ms", "owner@example.jp"}}}}}});
    const auto tenant = signed_in("m365", {"rt-ms", "owner@example.jp"});
    send_one(tenant);
    const auto after_first = stored("m365");
    EXPECT_NE(after_first.first.refresh_token, "rt-ms");
    EXPECT_EQ(after_first.first.email, "owner@example.jp");
    EXPECT_EQ(after_first.second, "owner@example.jp");

    // The token request before this scripted 500 still succeeds, so the refresh token rotates a
    // second time although the mail fails. The script covers one request: the third send passes.
    fakes().script({{"path", "/v1.0/me/sendMail"}, {"status", 500}, {"body", "busy"}});
    EXPECT_THROW(send_one(tenant), OAuthError);
    const auto after_second = stored("m365").first;
    EXPECT_NE(after_second.refresh_token, after_first.first.refresh_token);

    send_one(tenant);  // the token stored during the failed send still works
    const auto sends = fakes().requests("/v1.0/me/sendMail");
    // The refused send counts too: sent, 500, sent. The headers of the first and third differ by
    // their access tokens, and three token requests mean one for each mail.
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_NE(sends[0]["headers"].dump(), sends[2]["headers"].dump());
    EXPECT_EQ(fakes().requests("/common/oauth2/v2.0/token").size(), 3u);
}

TEST_F(ProviderDelivery, FailuresNameWhatIsMissingOrRefused) {
    auto tenant = signed_in("gmail", {"rt-revoked-0001", "owner@example.jp"});
    try {
        send_one(tenant);
        ADD_FAILURE() << "no error";
    } catch (const OAuthError& e) {
        // The text after the colon is what token_request took from the provider's refusal. It
        // throws before a send request is made, hence the empty list below.
        EXPECT_EQ(mail::describe_failure(e), "OAuthError: Token has been expired or revoked.");
    }
    EXPECT_TRUE(fakes().requests("/gmail/v1/users/me/messages/send").empty());

    // Only this copy changes, the stored options still say gmail. The error naming m365 shows that
    // delivery goes by the tenant passed in.
    tenant.options["sendVia"] = "m365";  // no sign-in stored for it
    try {
        send_one(tenant);
        ADD_FAILURE() << "no error";
    } catch (const mail::MailError& e) {
        EXPECT_EQ(mail::describe_failure(e),
                  "MissingSignInError: m365 が未連携です（設定 → 外部サービスで連携してください）");
    }
}

}  // namespace
}  // namespace kovanta::oauth
