/*
 * Drives the credential operations through whole requests on a test database, with a recording
 * function in place of the outside service. put and retest return a Refusal, whose status is 0
 * when nothing was refused. The recorder notes the pairs it was given and whether the database
 * could be written at that moment; these notes outlast a request, so a test with several calls has
 * to clear or account for them. The stored outcome is then read back by SQL.
 */
#include "app/services/preferences/credential_settings.hpp"

#include <gtest/gtest.h>

#include "app/config/env_settings.hpp"
#include "app/testing/request_ctx.hpp"

namespace kovanta {
namespace {

// The box is built from a fixed secret, so a test can decrypt what put stored. settings() is
// static because the constructor calls it while the members are still being initialised.
class CredentialSettings : public ::testing::Test {
  protected:
    CredentialSettings() : box_(secret_box(settings())) {}
    static Settings settings() {
        Settings s;
        s.secret_key = "unit-test-secret";
        return s;
    }

    // A connection test that records its calls and whether the request still held the write
    // lock while it ran.
    ConnectionTester recording_test(ConnectionResult outcome) {
        // The outcome is captured by copy, so the returned function does not depend on
        // recording_test's parameter, which is gone by the time it runs. It does use the fixture's
        // members and must not outlive the fixture.
        return [this, outcome](const std::string& key, const std::string& value) {
            tested_.push_back(key + "=" + value);
            // Has to be asked while the test runs: once the request is over, the answer would say
            // nothing about a transaction held during the call.
            lock_free_during_test_ = database_.can_write_now();
            return outcome;
        };
    }
    testing::Refusal put(const std::string& key, const CredentialIn& in,
                         ConnectionResult outcome = {true, "接続OK"}) {
        return database_.request(
            [&](Ctx& ctx) { put_credential(ctx, box_, key, in, recording_test(outcome)); });
    }
    testing::Refusal retest(const std::string& key, ConnectionResult outcome) {
        return database_.request(
            [&](Ctx& ctx) { retest_credential(ctx, box_, key, recording_test(outcome)); });
    }
    std::string column(const std::string& name, const std::string& key) {
        // A column name cannot be a parameter; the names come from the tests themselves.
        return database_.text("SELECT " + name + " FROM credentials WHERE key = ?", key);
    }
    long long activities() { return database_.count("SELECT COUNT(*) FROM activities"); }

    testing::RequestDatabase database_;
    SecretBox box_;
    std::vector<std::string> tested_;
    // Starts as false, so expecting true also proves that the recorder ran.
    bool lock_free_during_test_ = false;
};

// gmail is tried with a value and m365 as pending, which shows that both ways of saving are closed
// to sign-in services. The serper value includes an ideographic space, which counts as blank too.
// The smtp case carries no account, so the empty `value` is what gets judged.
TEST_F(CredentialSettings, RefusalsStoreNothing) {
    const struct {
        std::string key;
        CredentialIn in;
        int status;
        std::string detail;
    } cases[] = {
        {"brave", {"key"}, 404, "未対応のサービスです"},
        {"gmail",
         {R"({"refresh_token":"x"})"},
         400,
         "Gmail・Microsoft 365 は「連携」ボタンから登録してください"},
        {"m365",
         {"", std::nullopt, true},
         400,
         "Gmail・Microsoft 365 は「連携」ボタンから登録してください"},
        {"serper", {" \t\u3000 "}, 400, "キーを入力してください"},
        {"smtp", {""}, 400, "キーを入力してください"},
    };
    for (const auto& c : cases) {
        const auto refusal = put(c.key, c.in);
        EXPECT_EQ(refusal.status, c.status) << c.key;
        EXPECT_EQ(refusal.detail, c.detail) << c.key;
    }
    // A refusal has to come before the outside call, the row and the log entry alike.
    EXPECT_TRUE(tested_.empty());
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM credentials"), 0);
    EXPECT_EQ(activities(), 0);
}

TEST_F(CredentialSettings, SavingTestsTheTrimmedValueWithoutHoldingTheWriteLock) {
    // A failed connection test is not a refusal: the request ends with 0, the value is kept and
    // the row's status becomes エラー.
    EXPECT_EQ(put("serper", {"  serper-key-1234 \n"},
                  {false, "Serper に接続できません（キーを確認してください）"})
                  .status,
              0);
    EXPECT_EQ(tested_, std::vector<std::string>{"serper=serper-key-1234"});
    EXPECT_TRUE(lock_free_during_test_);
    EXPECT_EQ(column("status", "serper"), "エラー");
    EXPECT_EQ(box_.decrypt(column("encrypted_value", "serper")), "serper-key-1234");
    EXPECT_EQ(database_.text("SELECT type || ' ' || detail FROM activities"),
              "設定変更 外部サービス「serper」を更新（エラー）");
}

TEST_F(CredentialSettings, TheMailAccountIsStoredAsSentAndShownByItsSender) {
    const std::string account =
        R"({"host":"smtp.example.jp","port":"465","user":"u","password":"pw"})";
    // `value` is filled to show that the account wins over it for smtp.
    ASSERT_EQ(put("smtp", {"ignored", account}, {false, "未対応"}).status, 0);
    EXPECT_EQ(tested_, std::vector<std::string>{"smtp=" + account});
    // The masked text for this account shows nothing of its JSON.
    EXPECT_EQ(column("masked", "smtp"), "登録済み");
}

TEST_F(CredentialSettings, PendingMarksTheKeyWithoutTestAndARetestFindsNothingStored) {
    // The empty value passes because the pending branch never reaches the check for one.
    ASSERT_EQ(put("nta", {"", std::nullopt, true}).status, 0);
    EXPECT_TRUE(tested_.empty());
    EXPECT_EQ(column("status", "nta"), "発行待ち");
    EXPECT_EQ(database_.text("SELECT detail FROM activities"),
              "外部サービス「nta」を更新（発行待ち）");

    // The row exists by now but holds no encrypted value, so the answer is the same as for no row
    // at all.
    const auto refusal = retest("nta", {true, "接続OK"});
    EXPECT_EQ(refusal.status, 400);
    EXPECT_EQ(refusal.detail, "未登録です");
    // An unknown key is refused first, hence 404 and not the 400 for nothing stored.
    EXPECT_EQ(retest("brave", {true, "接続OK"}).status, 404);
    EXPECT_TRUE(tested_.empty());
}

TEST_F(CredentialSettings, RetestRecordsTheOutcomeAndLogsNothing) {
    ASSERT_EQ(put("gemini", {"gemini-key-9999"}).status, 0);
    // Saving has already called the recorder once; clearing leaves only the re-test's call to
    // compare.
    tested_.clear();
    const auto logged = activities();

    ASSERT_EQ(retest("gemini", {false, "接続できません: モデル一覧の取得に失敗"}).status, 0);
    EXPECT_EQ(tested_, std::vector<std::string>{"gemini=gemini-key-9999"});
    // Each run overwrites the flag, so this is the re-test's value and not the one left by the
    // save.
    EXPECT_TRUE(lock_free_during_test_);
    EXPECT_EQ(column("status", "gemini"), "エラー");
    EXPECT_EQ(column("message", "gemini"), "接続できません: モデル一覧の取得に失敗");
    // Compared with the count taken before, since the save logged an entry of its own.
    EXPECT_EQ(activities(), logged);
}

TEST_F(CredentialSettings, DeletingTheSendingMethodsKeyFallsBackToSmtp) {
    // The bounce entry is there to show that the fallback changes sendVia alone.
    database_.exec(R"(UPDATE tenants SET options = '{"sendVia":"gmail","bounce":{"found":2}}')");
    // Inserted by SQL because put_credential refuses gmail. The value need not be real encrypted
    // text, as deleting does not decrypt it.
    database_.exec(
        "INSERT INTO credentials (id, tenant_id, key, encrypted_value, masked, status, "
        "last_checked_at, message) VALUES ('g1', ?, 'gmail', 'sealed', 'a@example.jp', '接続OK', "
        "'', '')",
        database_.tenant_id());
    ASSERT_EQ(database_.request([](Ctx& ctx) { delete_credential(ctx, "gmail"); }).status, 0);
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM credentials"), 0);
    // nlohmann::json keeps object keys sorted, so "bounce" comes before "sendVia" whatever the
    // order of writing.
    EXPECT_EQ(database_.text("SELECT options FROM tenants"),
              R"({"bounce":{"found":2},"sendVia":"smtp"})");
    EXPECT_EQ(database_.text("SELECT detail FROM activities"), "外部サービス「gmail」の登録を削除");

    // Another key leaves the sending method alone.
    ASSERT_EQ(database_.request([](Ctx& ctx) { delete_credential(ctx, "serper"); }).status, 0);
    EXPECT_EQ(database_.text("SELECT options FROM tenants"),
              R"({"bounce":{"found":2},"sendVia":"smtp"})");
}

}  // namespace
}  // namespace kovanta
