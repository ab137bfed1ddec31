/*
 * Saves each group of tenant settings through a request on a test database and compares the
 * answer, the stored columns and the activity log. Tests that depend on earlier settings first
 * write them by SQL, then save and look at what was replaced and what survived. The answers come
 * from the settings views, so their exact JSON text is checked along with the save.
 */
#include "app/services/preferences/tenant_settings.hpp"

#include <gtest/gtest.h>

#include "app/testing/request_ctx.hpp"
#include "app/views/settings_views.hpp"

namespace kovanta {
namespace {

// GoogleTest builds a new fixture for each test, so database_ is not carried over between them.
// The queries name no tenant and rely on there being just one.
class TenantSettings : public ::testing::Test {
  protected:
    std::string tenant_column(const std::string& name) {
        return database_.text("SELECT " + name + " FROM tenants");
    }
    // Joins type, detail and user into one string for a single comparison; the highest rowid is
    // the entry written last.
    std::string last_activity() {
        return database_.text(
            "SELECT type || ' ' || detail || ' ' || user FROM activities "
            "ORDER BY rowid DESC LIMIT 1");
    }
    long long activities() { return database_.count("SELECT COUNT(*) FROM activities"); }

    testing::RequestDatabase database_;
};

TEST_F(TenantSettings, RulesReplaceEveryFieldAndRefuseAnEmptyWindow) {
    // Equal hours are the nearest case to a valid window that must still be refused. The fields
    // not named keep their RulesIn defaults.
    RulesIn in{.start_hour = 18, .end_hour = 18};
    const auto refusal = database_.request([&](Ctx& ctx) { save_rules(ctx, in); });
    EXPECT_EQ(refusal.status, 400);
    EXPECT_EQ(refusal.detail, "送信時間帯の開始は終了より前にしてください");
    EXPECT_EQ(activities(), 0);

    // Stored values that differ from what the save must produce: perDay 100 gives way to 40 from
    // RulesIn, autoFooter false to true, and the legacy entry has to vanish.
    database_.exec(R"(UPDATE tenants SET rules = '{"perDay":100,"autoFooter":false,"legacy":1}')");
    in = {.weekdays_only = false, .start_hour = 0, .end_hour = 24, .min_interval_sec = 900};
    std::string answer;
    ASSERT_EQ(
        database_.request([&](Ctx& ctx) { answer = rules_answer(save_rules(ctx, in)); }).status, 0);
    EXPECT_EQ(
        answer,
        R"({"approvalRequired":true,"weekdaysOnly":false,"startHour":0,"endHour":24,)"
        R"("perHour":8,"perDay":40,"minIntervalSec":900,"maxIntervalSec":600,"autoFooter":true,)"
        R"("skipHolidays":false})");
    EXPECT_EQ(tenant_column("rules").find("legacy"), std::string::npos);
    EXPECT_EQ(last_activity(), "設定変更 配信ルールを更新 担当者");
}

TEST_F(TenantSettings, BudgetIsStoredAsSentAndLoggedInWholeYen) {
    std::string answer;
    // A half shows both sides at once: the answer keeps 1234.5, while the log rounds it up to
    // 1235円.
    const BudgetIn in{1234.5, 50, true};
    ASSERT_EQ(
        database_.request([&](Ctx& ctx) { answer = budget_answer(save_budget(ctx, in)); }).status,
        0);
    EXPECT_EQ(answer, R"({"monthlyJpy":1234.5,"alertPercent":50,"stopAtLimit":true})");
    EXPECT_EQ(last_activity(), "設定変更 月間予算を 1235円 に設定 担当者");
}

TEST_F(TenantSettings, CompanyRenamesTheUserOnlyForANameThatIsNotBlank) {
    std::string answer;
    CompanyIn in{"株式会社テスト", "神戸市", "078-000-0000", "info@example.jp", "   ", true};
    // Holds `in` by reference, so the second save below sees the fields changed in between.
    const auto save = [&](Ctx& ctx) { answer = company_answer(save_company(ctx, in), ctx.user); };
    ASSERT_EQ(database_.request(save).status, 0);
    EXPECT_EQ(answer, R"({"name":"株式会社テスト","address":"神戸市","phone":"078-000-0000",)"
                      R"("email":"info@example.jp","userName":"担当者","setupDone":true})");

    // The ideographic space in front and the plain one at the end are trimmed; the space inside
    // the name stays.
    in.user_name = "　山田 太郎 ";
    in.setup_done.reset();  // absent: left as it is
    ASSERT_EQ(database_.request(save).status, 0);
    EXPECT_EQ(nlohmann::json::parse(answer)["userName"], "山田 太郎");
    EXPECT_EQ(nlohmann::json::parse(answer)["setupDone"], true);
    EXPECT_EQ(database_.text("SELECT name FROM users"), "山田 太郎");
    EXPECT_EQ(last_activity(),
              "設定変更 会社情報を更新 山田 太郎");  // by the name after the change
}

TEST_F(TenantSettings, OptionsReplaceOnlyWhatWasSent) {
    database_.exec(R"(UPDATE tenants SET options = '{"sendVia":"gmail","fallbackModels":["a"],)"
                   R"("excludedDomains":["x.example"]}')");
    const auto refusal =
        database_.request([](Ctx& ctx) { save_options(ctx, {.send_via = "fax"}); });
    EXPECT_EQ(refusal.status, 400);
    EXPECT_EQ(refusal.detail, "未対応の送信方法です");
    // Counted after the refused request, as the unknown sending method must be noticed before
    // anything is logged.
    EXPECT_EQ(activities(), 0);

    std::string answer;
    ASSERT_EQ(
        database_
            .request([&](Ctx& ctx) {
                // The worker records a bounce check after this request read the tenant.
                ctx.db.db().exec(
                    R"(UPDATE tenants SET options = json_set(options, '$.bounce', json('{"found":1}')))");
                // An empty model was sent, so it is stored as "". The bounce entry written just
                // above survives only because save_options reads the tenant again.
                answer = options_answer(save_options(ctx, {.model = ""}));
            })
            .status,
        0);
    // The keys are in alphabetical order, as nlohmann::json sorts them, so the text can be
    // compared whole.
    EXPECT_EQ(answer, R"({"bounce":{"found":1},"excludedDomains":["x.example"],)"
                      R"("fallbackModels":["a"],"model":"","sendVia":"gmail"})");

    ASSERT_EQ(
        database_
            .request([&](Ctx& ctx) {
                // The empty vector is spelled out because plain braces would give an absent
                // optional, which leaves the stored list as it is.
                answer = options_answer(save_options(
                    ctx, {.send_via = "smtp", .fallback_models = std::vector<std::string>{}}));
            })
            .status,
        0);
    EXPECT_EQ(nlohmann::json::parse(answer)["fallbackModels"], nlohmann::json::array());
    EXPECT_EQ(nlohmann::json::parse(answer)["sendVia"], "smtp");
    // The options answer is the same text as the stored column.
    EXPECT_EQ(tenant_column("options"), answer);
    EXPECT_EQ(last_activity(), "設定変更 検索・AIの設定を更新 担当者");
}

}  // namespace
}  // namespace kovanta
