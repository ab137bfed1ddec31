// The settings screen over HTTP: keys tested against the service doubles, the tenant's rules,
// budget, company information and options, proposal profiles, and every refusal storing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/fakes_process.hpp"
#include "platform/local_time.hpp"
#include "support/api_fixture.hpp"

namespace itest {
namespace {

using nlohmann::json;

// Local calendar date 24 hours back, in the form the registry query carries; the "from" and "to"
// checks below compare against it.
std::string yesterday() {
    return platform::format_local(std::chrono::system_clock::now() - std::chrono::hours(24),
                                  "%Y-%m-%d");
}

// One server and one set of service doubles serve the whole suite, so tests share their state;
// SetUp clears what an earlier test left before each one runs.
class SettingsApiTest : public ApiTest<> {
  protected:
    static void SetUpTestSuite() {
        // The doubles have to run before the server starts, because their address goes into its
        // environment.
        fakes_ = std::make_unique<fakes::FakesProcess>();
        std::map<std::string, std::optional<std::string>> env;
        // The three services share one base URL, so a test tells their requests apart by path, as
        // with "/4/diff" below.
        for (const char* name : {"KOVANTA_SERPER_URL", "KOVANTA_GEMINI_URL", "KOVANTA_NTA_URL"}) {
            env[name] = fakes_->base_url();
        }
        start(env);
    }
    static void TearDownTestSuite() {
        // The server stops first, so it never runs with its service addresses pointing at a
        // process that has gone.
        stop();
        fakes_.reset();
    }
    void SetUp() override {
        // Drops the configuration and the requests left by earlier tests; RefusalsStoreNothing
        // relies on this when it expects zero recorded requests.
        fakes_->reset();
        // Tenant and user rows stay, since the running server still works with them. Only the JSON
        // columns go back to '{}', the value RefusalsStoreNothing compares with; the tenant's name
        // is not restored.
        seed_->db().exec(
            "DELETE FROM credentials; DELETE FROM activities; "
            "DELETE FROM service_profiles; UPDATE tenants SET options = '{}', "
            "rules = '{}', budget = '{}'");
    }

    long long count(const std::string& sql) { return seed_->count(sql); }
    // Joins type and detail with a space, so each entry starts with its type, such as "設定変更 ...".
    // Ordering by rowid gives the order in which the entries were written.
    std::vector<std::string> activity_details() {
        std::vector<std::string> details;
        SQLite::Statement q(seed_->db(),
                            "SELECT type || ' ' || detail FROM activities ORDER BY rowid");
        while (q.executeStep()) details.push_back(q.getColumn(0).getString());
        return details;
    }
    // Joins the log file with the captured output of the process, so a search for a secret covers
    // both places the server writes to.
    static std::string server_log() {
        std::ifstream in(folder_->path() / "server.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str() + server_->process().output();
    }

    static inline std::unique_ptr<fakes::FakesProcess> fakes_;
};

TEST_F(SettingsApiTest, SavedKeysAreTestedAgainstTheirServiceAndNeverShownOrLogged) {
    fakes_->set_config({{"gemini", {{"models", {"gemini-a", "gemini-b"}}}}});
    // The mask shows the last four characters after the bullets: "bad-nta-id" ends in "a-id". The
    // seven characters of "short77" show none, since four of them would give away most of the
    // value.
    const struct {
        std::string key;
        std::string value;
        std::string status;
        std::string message;
        std::string masked;
    } cases[] = {
        {"serper", "test-serper-key", "接続OK", "接続OK（残り 2,500 クレジット）", "••••••••-key"},
        {"serper", "wrong-serper-key", "エラー",
         "Serper に接続できません（キーを確認してください）", "••••••••-key"},
        {"gemini", "test-gemini-key", "接続OK", "接続OK（利用可能なモデル 2 件）", "••••••••-key"},
        {"nta", "bad-nta-id", "エラー", "接続できません（HTTP 403。IDを確認してください）",
         "••••••••a-id"},
        {"nta", "test-nta-id", "接続OK", "接続OK", "••••••••a-id"},
        {"nta", "short77", "エラー", "接続できません（HTTP 403。IDを確認してください）",
         "••••••••"},
    };
    for (const auto& c : cases) {
        // A key the service rejects is still stored: the answer is 200 with configured true, and
        // only status and message tell that the test failed.
        const auto answer = send("PUT", "/api/credentials/" + c.key, {{"value", c.value}});
        ASSERT_EQ(answer.status, 200) << c.value << answer.body;
        EXPECT_EQ(answer.body["key"], c.key) << c.value;
        EXPECT_EQ(answer.body["status"], c.status) << c.value;
        EXPECT_EQ(answer.body["message"], c.message) << c.value;
        EXPECT_EQ(answer.body["maskedKey"], c.masked) << c.value;
        EXPECT_EQ(answer.body["configured"], true) << c.value;
        EXPECT_FALSE(answer.body["lastCheckedAt"].get<std::string>().empty()) << c.value;
    }

    // The last row of the table is the "short77" case, so the newest registry request belongs to
    // it. A row added after it for the same service would change what is expected here.
    const auto registry = fakes_->requests("/4/diff");
    ASSERT_FALSE(registry.empty());
    const auto& query = registry.back()["query"];
    EXPECT_EQ(query["id"], "short77") << query;
    EXPECT_EQ(query["from"], yesterday());
    EXPECT_EQ(query["to"], yesterday());
    EXPECT_EQ(query["address"], "13");
    EXPECT_EQ(query["type"], "12");
    EXPECT_EQ(registry.back()["headers"]["User-Agent"], "Kovanta-server/1.0");

    // Also tied to the last row: its test failed, so the log entry ends in （エラー）. The entry names
    // the service and the outcome, not the key.
    EXPECT_EQ(activity_details().back(), "設定変更 外部サービス「nta」を更新（エラー）");
    const auto log = server_log();
    // Rejected keys are searched for as well as accepted ones, since an error path could print the
    // value it was given.
    for (const auto& c : cases) EXPECT_EQ(log.find(c.value), std::string::npos) << c.value;
}

TEST_F(SettingsApiTest, RetestAsksTheServiceAgainAndLogsNothing) {
    ASSERT_EQ(send("PUT", "/api/credentials/serper", {{"value", "test-serper-key"}}).body["status"],
              "接続OK");
    // Taken after the save, whose own log entry is thereby part of the baseline; the retest must
    // leave the number unchanged.
    const auto logged = count("SELECT COUNT(*) FROM activities");
    // The double now expects another key, so the stored one stops working without any change on
    // the server. Only a fresh request can turn 接続OK into エラー; a remembered result would still
    // read as good.
    fakes_->set_config({{"serper", {{"api_key", "rotated-key"}}}});

    const auto answer = send("POST", "/api/credentials/serper/test");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["status"], "エラー");
    EXPECT_EQ(answer.body["message"], "Serper に接続できません（キーを確認してください）");
    EXPECT_EQ(count("SELECT COUNT(*) FROM activities"), logged);
}

TEST_F(SettingsApiTest, MailAccountsAreStoredEvenWhenTheirTestFails) {
    const json with_sender = {{"host", "127.0.0.1"},  // nothing listens on 465 here
                              {"port", "465"},
                              {"user", "u"},
                              {"password", "mail-password-1"},
                              {"from", "営業部 <sales@example.jp>"}};
    // The account travels in "smtp" and "value" stays empty. The masked text is the sender
    // address, so the password does not appear even in part.
    auto answer = send("PUT", "/api/credentials/smtp", {{"value", ""}, {"smtp", with_sender}});
    EXPECT_EQ(answer.body["status"], "エラー");
    EXPECT_EQ(answer.body["maskedKey"], "営業部 <sales@example.jp>");
    EXPECT_EQ(answer.body["message"], "接続できません: ConnectionRefusedError");

    // Without a sender there is no address to show, so the masked text falls back to 登録済み. This
    // request also leaves out "value" altogether.
    json without_sender = with_sender;
    without_sender.erase("from");
    answer = send("PUT", "/api/credentials/smtp", {{"smtp", without_sender}});
    EXPECT_EQ(answer.body["maskedKey"], "登録済み");
    EXPECT_EQ(answer.body["configured"], true);
    // Checked after both saves, so it covers the failed connection attempt of each.
    EXPECT_EQ(server_log().find("mail-password-1"), std::string::npos);
}

TEST_F(SettingsApiTest, RefusalsStoreNothing) {
    // Sent together with a valid company name, so the length of userName is the only reason left
    // for the 422.
    const std::string long_name(101, 'a');
    // A complete profile, so the 404 for the unknown id cannot be mistaken for a refusal of the
    // body.
    const json profile = {{"name", "提案A"}, {"serviceName", "経理代行"}};
    // Values wrong in themselves give 422, while well-formed requests that break a rule give 400
    // or 404. Hours 18 and 18 are each valid, but the start must lie before the end, so equal
    // hours get 400; endHour 25 gets 422.
    const struct {
        std::string method;
        std::string path;
        json body;
        int status;
        std::string detail;  // empty for 422
    } cases[] = {
        {"PUT",
         "/api/settings/rules",
         {{"startHour", 18}, {"endHour", 18}},
         400,
         "送信時間帯の開始は終了より前にしてください"},
        {"PUT", "/api/settings/rules", {{"endHour", 25}}, 422, ""},
        {"PUT", "/api/settings/rules", {{"perDay", 2001}}, 422, ""},
        {"PUT", "/api/settings/rules", {{"minIntervalSec", -1}}, 422, ""},
        {"PUT", "/api/settings/budget", {{"monthlyJpy", -1}}, 422, ""},
        {"PUT", "/api/settings/budget", {{"alertPercent", 101}}, 422, ""},
        {"PUT", "/api/settings/company", {{"address", "神戸市"}}, 422, ""},
        {"PUT", "/api/settings/company", {{"name", "社名"}, {"userName", long_name}}, 422, ""},
        {"PUT", "/api/settings/options", {{"sendVia", "fax"}}, 400, "未対応の送信方法です"},
        {"PUT", "/api/settings/options", {{"fallbackModels", "gemini-a"}}, 422, ""},
        {"POST", "/api/profiles", {{"name", "提案A"}}, 422, ""},
        {"PUT", "/api/profiles/0123456789abcdef", profile, 404, "見つかりません"},
        {"PUT", "/api/credentials/serper", {{"value", "   "}}, 400, "キーを入力してください"},
        {"PUT",
         "/api/credentials/gmail",
         {{"value", "x"}},
         400,
         "Gmail・Microsoft 365 は「連携」ボタンから登録してください"},
        {"PUT", "/api/credentials/brave", {{"value", "x"}}, 404, "未対応のサービスです"},
        {"PUT", "/api/credentials/smtp", {{"smtp", "host"}}, 422, ""},
        {"DELETE", "/api/credentials/brave", json::object(), 404, "未対応のサービスです"},
        {"POST", "/api/credentials/nta/test", json::object(), 400, "未登録です"},
    };
    for (const auto& c : cases) {
        const auto answer = send(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path << " " << c.body;
        // A 422 carries a list of field errors in "detail", the other refusals one message for the
        // user, so the two need different checks.
        if (c.status == 422) {
            EXPECT_TRUE(answer.body["detail"].is_array()) << c.path << " " << c.body;
        } else {
            EXPECT_EQ(answer.body["detail"], c.detail) << c.path << " " << c.body;
        }
    }
    // Checked once after the whole table: a single case that stored or logged something would show
    // up in these counts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM activities"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM credentials"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM service_profiles"), 0);
    // SetUp wrote '{}' into the three columns, so their concatenation is "{}{}{}" as long as no
    // refused value reached the row.
    EXPECT_EQ(seed_->text("SELECT rules || budget || options FROM tenants"), "{}{}{}");
    // Credential refusals come before the connection test, so no service was contacted for any of
    // them.
    EXPECT_EQ(fakes_->requests().size(), 0u);
}

TEST_F(SettingsApiTest, SettingsAreStoredLoggedAndShownInTheSnapshot) {
    // 2000 is the highest perDay accepted; 2001 is refused in RefusalsStoreNothing.
    auto answer = send("PUT", "/api/settings/rules", {{"perDay", 2000}, {"startHour", 8}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body["perDay"], 2000);
    // Not part of the request: the answer is the full set of rules, with defaults for what was
    // never stored.
    EXPECT_EQ(answer.body["autoFooter"], true);

    answer = send("PUT", "/api/settings/budget", {{"monthlyJpy", 1234.5}});
    EXPECT_EQ(answer.body,
              json({{"monthlyJpy", 1234.5}, {"alertPercent", 80}, {"stopAtLimit", false}}));

    // A userName of blanks counts as missing and becomes 担当者, while an address left out becomes an
    // empty string.
    answer = send("PUT", "/api/settings/company",
                  {{"name", "株式会社テスト"}, {"userName", "   "}, {"setupDone", true}});
    EXPECT_EQ(answer.body["userName"], "担当者");
    EXPECT_EQ(answer.body["address"], "");

    send("PUT", "/api/settings/options",
         {{"sendVia", "gmail"},
          {"fallbackModels", json::array()},
          {"excludedDomains", {"x.example"}}});
    // Options merge: a key that is absent or null keeps its stored value. So sendVia stays "gmail"
    // and excludedDomains survives, while model is added.
    answer = send("PUT", "/api/settings/options", {{"model", "gemini-a"}, {"sendVia", nullptr}});
    EXPECT_EQ(answer.body, json({{"sendVia", "gmail"},
                                 {"model", "gemini-a"},
                                 {"fallbackModels", json::array()},
                                 {"excludedDomains", {"x.example"}}}));

    // Pending records that an ID has been applied for; without a key the service does not count as
    // configured.
    answer = send("PUT", "/api/credentials/nta", {{"pending", true}});
    EXPECT_EQ(answer.body["status"], "発行待ち");
    EXPECT_EQ(answer.body["configured"], false);
    // Written straight into the table because the credentials endpoint refuses gmail, which is
    // registered through its sign-in.
    seed_->exec(
        "INSERT INTO credentials (id, tenant_id, key, encrypted_value, masked, status, "
        "last_checked_at, message) VALUES ('g1', ?, 'gmail', 'sealed', 'a@example.jp', '接続OK', "
        "'', '')",
        seed_->tenant_id());
    answer = send("DELETE", "/api/credentials/gmail");
    EXPECT_EQ(answer.body["status"], "未設定");
    EXPECT_EQ(answer.body["configured"], false);

    answer =
        send("POST", "/api/profiles",
             {{"name", "提案A"}, {"serviceName", "経理代行"}, {"strengths", {"早い", "安い"}}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    const std::string id = answer.body["id"];
    EXPECT_EQ(answer.body["active"], true);
    // Unlike options, a profile is replaced as a whole: the strengths 早い and 安い are not sent
    // again, so they end up as an empty list.
    answer = send("PUT", "/api/profiles/" + id,
                  {{"name", "提案B"}, {"serviceName", "記帳代行"}, {"active", false}});
    EXPECT_EQ(answer.body, json({{"id", id},
                                 {"name", "提案B"},
                                 {"serviceName", "記帳代行"},
                                 {"target", ""},
                                 {"strengths", json::array()},
                                 {"cta", ""},
                                 {"tone", ""},
                                 {"signature", ""},
                                 {"active", false}}));

    // Reads everything back through the snapshot, which shows that the values were stored and not
    // merely echoed in the answers.
    auto client = server_->client();
    const auto bootstrap = json::parse(client->Get("/api/bootstrap")->body);
    EXPECT_EQ(bootstrap["rules"]["startHour"], 8);
    EXPECT_EQ(bootstrap["tenant"]["name"], "株式会社テスト");
    EXPECT_EQ(bootstrap["setupDone"], true);
    EXPECT_EQ(bootstrap["options"]["sendVia"], "smtp");  // its sign-in was deleted
    EXPECT_EQ(bootstrap["options"]["model"], "gemini-a");
    EXPECT_EQ(bootstrap["options"]["fallbackModels"], json::array());

    // One entry per successful change, in request order, so both option updates appear; the row
    // inserted by SQL adds none. The budget of 1234.5 is logged rounded up as 1235円, though the
    // stored value keeps its fraction.
    EXPECT_EQ(activity_details(),
              (std::vector<std::string>{
                  "設定変更 配信ルールを更新", "設定変更 月間予算を 1235円 に設定",
                  "設定変更 会社情報を更新", "設定変更 検索・AIの設定を更新",
                  "設定変更 検索・AIの設定を更新", "設定変更 外部サービス「nta」を更新（発行待ち）",
                  "設定変更 外部サービス「gmail」の登録を削除", "設定変更 提案内容「提案A」を登録",
                  "設定変更 提案内容「提案B」を更新"}));
}

}  // namespace
}  // namespace itest
