#include "app/services/credentials/connection_check.hpp"

#include <gtest/gtest.h>

#include "app/services/credentials/mail_connection_check.hpp"

namespace kovanta {
namespace {

// Checks that answer without asking any service.
TEST(ConnectionTest, AnswersWithoutCallingOutWhereNoCallCanHelp) {
    const leadgen::AppConfig base;
    const struct {
        std::string key;
        std::string value;
        std::string message;
    } cases[] = {
        {"brave", "some-key", "未対応のサービスです"},
        {"serper", "", "接続できません: 値が空です"},  // sealed under a lost secret
        // A malformed account is refused before any connection, naming the kind only.
        {"smtp", R"({"host":"smtp.example.jp","password":"pw"})",
         "接続できません: MissingFieldError"},
        {"smtp", "not json", "接続できません: MalformedValueError"},
        {"smtp", R"({"host":"h","port":"","user":"u","password":"pw"})",
         "接続できません: MalformedValueError"},
        {"smtp", R"({"host":"h","port":"5x","user":"u","password":"pw"})",
         "接続できません: MalformedValueError"},
        // A sign-in that holds no refresh token cannot be renewed by any provider.
        {"gmail", R"({"email":"a@example.com"})",
         "連携が無効です（連携情報にリフレッシュトークンがありません）。もう一度連携してください"},
        {"m365", "not json",
         "連携が無効です（連携情報にリフレッシュトークンがありません）。もう一度連携してください"},
    };
    for (const auto& c : cases) {
        const auto result = test_connection(c.key, c.value, base);
        EXPECT_FALSE(result.ok) << c.key;
        EXPECT_EQ(result.message, c.message) << c.key;
    }
}

TEST(ConnectionTest, MessagesNeverQuoteTheSecret) {
    const struct {
        std::string message;
        std::string secret;
        std::string shown;
    } cases[] = {
        {"API key AIzaSyKEY1 not valid; AIzaSyKEY1", "AIzaSyKEY1", "API key *** not valid; ***"},
        {"接続OK", "OK", "接続OK"},  // too short to tell from ordinary text
        {"keykeykey", "keykey", "***key"},
        {"nothing to hide", "", "nothing to hide"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(without_secret(c.message, c.secret), c.shown) << c.message;
}

}  // namespace
}  // namespace kovanta
