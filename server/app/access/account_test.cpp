/*
 * Exercises account creation, activity logging and token matching, the first two against a
 * temporary database.
 */
#include "app/access/account.hpp"

#include <gtest/gtest.h>

#include "app/access/activity_log.hpp"
#include "app/access/ctx.hpp"
#include "app/testing/temp_database.hpp"

namespace kovanta {
namespace {

TEST(EnsureAccount, CreatesOnceAndPrefersTheAdministrator) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    const auto [tenant, user] = ensure_account(uow);
    EXPECT_EQ(user.name, "担当者");
    EXPECT_EQ(user.role, "管理者");
    EXPECT_EQ(tenant.rules["perDay"], 40);

    // This member's id is chosen to sort first: picking by id alone would return this row on the
    // second call.
    db::insert_user(uow.db(), {"000", tenant.id, "メンバー", "m@example.jp", "", "メンバー", true});
    const auto again = ensure_account(uow);
    EXPECT_EQ(again.first.id, tenant.id);
    EXPECT_EQ(again.second.id, user.id);  // 管理者 before the lower id
    EXPECT_EQ(uow.db().execAndGet("SELECT count(*) FROM tenants").getInt(), 1);
}

TEST(LogActivity, DetailIsCutToTwoThousandCharacters) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    const auto tenant = ensure_account(uow).first;
    std::string detail;
    // This character takes three bytes in UTF-8, so the text is 7500 bytes long and the cut to
    // 2000 characters leaves 6000.
    for (int i = 0; i < 2500; ++i) detail += "あ";
    const auto activity = log_activity(uow, tenant.id, std::nullopt, "メモ", detail, "担当者");
    // Committed so that the separate reader below can see the row.
    uow.commit();
    EXPECT_EQ(activity.detail.size(), 2000u * 3);
    db::UnitOfWork reader(database.pool(), db::UnitOfWork::Mode::kRead);
    // SQLite's length() counts characters of a text, not bytes, hence 2000 here and 6000 above.
    EXPECT_EQ(reader.db().execAndGet("SELECT length(detail) FROM activities").getInt(), 2000);
    // A missing company is stored as NULL, not as an empty string.
    EXPECT_TRUE(reader.db().execAndGet("SELECT company_id FROM activities").isNull());
}

// The prefix is optional but case-sensitive, and one changed, added or non-ASCII character is
// enough for a refusal.
TEST(TokenMatches, PrefixBlanksAndCase) {
    const std::string token = "tok3n-ABC_def";
    const struct {
        std::string header;
        bool accepted;
    } cases[] = {
        {"Bearer tok3n-ABC_def", true},
        {"tok3n-ABC_def", true},
        {"Bearer tok3n-ABC_def   ", true},
        {"  tok3n-ABC_def\t", true},
        {"bearer tok3n-ABC_def", false},
        {"Bearer ", false},
        {"", false},
        {"Bearer tok3n-ABC_deg", false},
        {"Bearer tok3n-ABC_def2", false},
        {"Bearer tok3n-ÄBC_def", false},
    };
    // The header is streamed so that a failing case can be told from the others.
    for (const auto& c : cases) EXPECT_EQ(token_matches(c.header, token), c.accepted) << c.header;
}

}  // namespace
}  // namespace kovanta
