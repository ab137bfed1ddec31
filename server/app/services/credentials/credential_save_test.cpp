/*
 * Checks what is shown of a stored value and how a tested value ends up in the database. The
 * display cases call display_form directly. The fixture runs check_and_store against a test
 * database with a fake tester, so no outside service is asked and the outcome of each test is
 * chosen by the test itself.
 */
#include "app/services/credentials/credential_save.hpp"

#include <gtest/gtest.h>

#include "app/config/env_settings.hpp"
#include "app/testing/jobs_database.hpp"

namespace kovanta {
namespace {

// The mask counts characters, not bytes: the nine characters of the Japanese value show their last
// four. The eight dots are the same for seven, eight or nine characters, so they do not give the
// length away.
TEST(DisplayForm, ShowsTheSenderOrTheKeysLastCharacters) {
    const struct {
        std::string key;
        std::string value;
        std::string shown;
    } cases[] = {
        {"serper", "abcdefg", "••••••••"},  // seven characters: nothing of the key shows
        {"serper", "abcdefgh", "••••••••efgh"},
        {"nta", "法人番号アプリID", "••••••••プリID"},
        {"smtp", R"({"host":"smtp.example.jp","from":"営業部 <sales@example.jp>"})",
         "営業部 <sales@example.jp>"},
        {"smtp", R"({"host":"smtp.example.jp","user":"u","password":"secret"})", "登録済み"},
        {"smtp", R"({"from":""})", "登録済み"},
        {"smtp", "not json", "登録済み"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_form(c.key, c.value), c.shown) << c.value;
}

class CheckAndStore : public ::testing::Test {
  protected:
    CheckAndStore() : database_(std::vector<std::string>{}), box_(secret_box(settings())) {}
    static Settings settings() {
        Settings s;
        s.secret_key = "unit-test-secret";
        return s;
    }
    // Plays one whole save as a caller would: opens a write unit of work, stores under "serper"
    // and commits. The fake tester notes the key and value it was given and returns `outcome`.
    db::Credential store(const std::string& value, ConnectionResult outcome) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        auto row = check_and_store(uow, box_, database_.tenant_id(), "serper", value,
                                   [&](const std::string& key, const std::string& tested) {
                                       tests_.push_back(key + "=" + tested);
                                       return outcome;
                                   });
        uow.commit();
        return row;
    }

    testing::JobsDatabase database_;
    SecretBox box_;
    // One "key=value" entry per call of the fake tester, in order.
    std::vector<std::string> tests_;
};

// Stores two values under one key, the first passing its test and the second failing, and expects
// the second to take over the first one's row.
TEST_F(CheckAndStore, SealsTheValueAndRecordsEachTestOnOneRow) {
    const auto first = store("serper-key-0001", {true, "接続OK（残り 10 クレジット）"});
    EXPECT_EQ(first.status, "接続OK");
    EXPECT_EQ(first.message, "接続OK（残り 10 クレジット）");
    EXPECT_FALSE(first.last_checked_at.empty());
    EXPECT_EQ(first.masked, "••••••••0001");

    const auto second =
        store("serper-key-0002", {false, "Serper に接続できません（キーを確認してください）"});
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.status, "エラー");
    // Each save must test the new value exactly once, not the one stored before.
    EXPECT_EQ(tests_,
              (std::vector<std::string>{"serper=serper-key-0001", "serper=serper-key-0002"}));

    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM credentials"), 1);
    const auto sealed = database_.text("SELECT encrypted_value FROM credentials");
    // The plain text must not appear in the column, while the same box must still open it to the
    // second value, although that one failed its test.
    EXPECT_EQ(sealed.find("serper-key"), std::string::npos);
    EXPECT_EQ(box_.decrypt(sealed), "serper-key-0002");
    EXPECT_EQ(database_.text("SELECT masked FROM credentials"), "••••••••0002");
}

}  // namespace
}  // namespace kovanta
