// Starting and stopping jobs and keeping schedules over HTTP: what is stored, and every refusal
// storing nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/api_fixture.hpp"

namespace itest {
namespace {

using nlohmann::json;

// Drives the server through its job and schedule endpoints, then reads the seeded database
// directly to see what was kept. SetUp empties the four tables that the tests count, so the
// expected totals are absolute. A test moves from refusal to acceptance by calling key(), which
// inserts a credential row; the order of those calls therefore decides which refusal comes back.
// The constant is the shared tail of the missing-key answers, put after the name of the key.
constexpr const char* kMissing = "が未登録です（設定 → 外部サービスで登録してください）";

class JobsApiTest : public ApiTest<> {
  protected:
    // Users and the tenant are left in place, since key() needs the tenant id and the first test
    // compares a stored userId with the users table.
    void SetUp() override {
        seed_->db().exec(
            "DELETE FROM credentials; DELETE FROM jobs; DELETE FROM schedules; "
            "DELETE FROM activities");
    }

    // extra is taken by value, so the file part is appended to a copy and the caller's form fields
    // come first.
    Answer upload(const std::string& filename, const std::string& bytes,
                  httplib::MultipartFormDataItems extra = {}) {
        extra.push_back({"file", bytes, filename, "text/csv"});
        return answer(server_->client()->Post("/api/jobs/csv", extra));
    }
    // Writes the row straight into the table, bypassing the HTTP API. ?1 is bound once and used
    // twice: key("serper") gives the id 'k-serper' and the key 'serper'.
    void key(const std::string& name, const std::string& value = "sealed") {
        seed_->exec(
            "INSERT INTO credentials (id, tenant_id, key, encrypted_value, masked, status, "
            "last_checked_at, message) VALUES ('k-' || ?1, ?2, ?1, ?3, '', '接続OK', '', '')",
            name, seed_->tenant_id(), value);
    }
    long long count(const std::string& sql) { return seed_->count(sql); }
    std::string stored_params(const std::string& job_id) {
        return seed_->text("SELECT params FROM jobs WHERE id = ?", job_id);
    }
};

TEST_F(JobsApiTest, CollectionRequestsNeedTheirKeysAndStoreANormalisedJob) {
    // Nine pages are asked for, but both the condition and the stored params below show 5: the
    // value is capped, not refused.
    const json places = {{"keywords", {"税理士"}}, {"areas", {"神戸市", "明石市"}}, {"pages", 9}};
    auto refused = send("POST", "/api/jobs/places", places);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["detail"], std::string("Serper のAPIキー") + kMissing);
    // With one key present the refusal moves on to the next, so an answer names a single missing
    // key, Serper before Gemini.
    key("serper");
    refused = send("POST", "/api/jobs/places", places);  // ai is on unless switched off
    EXPECT_EQ(refused.body["detail"], std::string("Gemini のAPIキー") + kMissing);
    // Counts cannot be negative, so a sum of zero proves that both tables are empty after the two
    // refusals.
    EXPECT_EQ(count("SELECT count(*) FROM jobs") + count("SELECT count(*) FROM activities"), 0);

    key("gemini");
    const auto job = send("POST", "/api/jobs/places", places);
    ASSERT_EQ(job.status, 200) << job.body;
    EXPECT_EQ(job.body["status"], "待機中");
    EXPECT_EQ(job.body["kind"], "collect");
    EXPECT_EQ(job.body["source"], "マップ検索");
    EXPECT_EQ(job.body["condition"], "税理士 × 2地域 × 5ページ");
    const auto params = json::parse(stored_params(job.body["id"]));
    EXPECT_EQ(params["pages"], 5);
    EXPECT_EQ(params["userId"], seed_->text("SELECT id FROM users"));
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE type = '収集' AND detail = "
                    "'ジョブ登録: マップ検索 / 税理士 × 2地域 × 5ページ'"),
              1);

    // Only areas is sent. The five search phrases and the one-week period in the condition are
    // defaults filled in by the server.
    EXPECT_EQ(
        send("POST", "/api/jobs/news", {{"areas", {"神戸市"}}}).body["condition"],
        "ニュース / 神戸市 / 本社移転・新拠点 開設・新工場・営業所 開設・事務所移転 / 過去1週間");
    // The Serper and Gemini keys stored above do not satisfy this source, which asks for its own.
    EXPECT_EQ(send("POST", "/api/jobs/nta", json::object()).body["detail"],
              std::string("国税庁アプリケーションID") + kMissing);
    // Both keys exist by now, so the missing keywords are what is refused, with 422 instead of the
    // 400 used for a missing key.
    EXPECT_EQ(send("POST", "/api/jobs/places", {{"areas", {"x"}}}).status, 422);
}

TEST_F(JobsApiTest, CsvUploadDecodesRenamesAndCaps) {
    key("serper");
    // 会社名,所在地,電話,ホームページ then one company, in Shift_JIS.
    const std::string sjis =
        "\x89\xEF\x8E\xD0\x96\xBC,\x8F\x8A\x8D\xDD\x92\x6E,\x93\x64\x98\x62,"
        "\x83\x7A\x81\x5B\x83\x80\x83\x79\x81\x5B\x83\x57\r\n"
        "\x98\x51\x91\xAC,\x91\xE5\x8D\xE3,06-1234-5678,https://n.example/\r\n";
    const auto job = upload("list.csv", sjis);
    ASSERT_EQ(job.status, 200) << job.body;
    EXPECT_EQ(job.body["condition"], "list.csv（1行）");
    const auto params = json::parse(stored_params(job.body["id"]));
    // The Japanese headers come back as fixed field names, and the header line itself is not a
    // row.
    EXPECT_EQ(params["rows"], (json::array({{{"name", "浪速"},
                                             {"address", "大阪"},
                                             {"phone", "06-1234-5678"},
                                             {"url", "https://n.example/"}}})));
    EXPECT_EQ(params["ai"], false);  // no Gemini key: imported without generation

    // The file starts with a UTF-8 byte order mark. Were it left on the first header, 企業名 would
    // not match and the upload would be refused.
    std::string many = "\xEF\xBB\xBF企業名\n";
    for (int i = 0; i < 6000; ++i) many += "会社" + std::to_string(i) + "\n";
    const auto big = upload("many.csv", many);
    EXPECT_EQ(big.body["condition"], "many.csv（6000行）");
    // The condition reports all 6000 rows of the file, while only 5000 are stored.
    EXPECT_EQ(json::parse(stored_params(big.body["id"]))["rows"].size(), 5000u);

    std::string exact = "企業名\nA\n";
    // Padded with line feeds to exactly 5,000,000 bytes, the largest accepted size; the first
    // refusal below adds one byte. The blank lines do no harm.
    exact.resize(5'000'000, '\n');
    EXPECT_EQ(upload("exact.csv", exact).status, 200);
    // Taken after the accepted uploads, so the final comparison covers the refused ones alone.
    const auto jobs_before = count("SELECT count(*) FROM jobs");

    const struct {
        std::string bytes;
        httplib::MultipartFormDataItems extra;
        int status;
        std::string detail;
    } refusals[] = {
        {exact + "\n", {}, 413, "ファイルが大きすぎます（5MBまで）"},
        {"社名,住所\nA,B\n", {}, 400, "「企業名」列のある行がありません"},
        {"", {}, 400, "「企業名」列のある行がありません"},
        {"企業名\n", {}, 400, "「企業名」列のある行がありません"},
        {sjis,
         {{"encoding", "utf-8", "", ""}},
         400,
         "文字コードを判定できません（UTF-8 または Shift_JIS で保存してください）"},
        {"企業名\nA\n",
         {{"encoding", "no-such-code", "", ""}},
         400,
         "未対応の文字コードです: no-such-code"},
    };
    for (const auto& r : refusals) {
        const auto refused = upload("bad.csv", r.bytes, r.extra);
        EXPECT_EQ(refused.status, r.status) << r.detail;
        EXPECT_EQ(refused.body["detail"], r.detail);
    }
    // The quote opens a field that never closes before the input ends.
    EXPECT_EQ(upload("q.csv", "企業名\n\"閉じない\n").status, 400);
    EXPECT_EQ(count("SELECT count(*) FROM jobs"), jobs_before);
}

TEST_F(JobsApiTest, GenerationAndStop) {
    // No key is stored yet, so this answer also shows that the empty selection is checked before
    // the Gemini key.
    EXPECT_EQ(send("POST", "/api/jobs/generate", {{"companyIds", json::array()}}).body["detail"],
              "企業を選択してください");
    EXPECT_EQ(send("POST", "/api/jobs/generate", {{"companyIds", {"a"}}}).body["detail"],
              std::string("Gemini のAPIキー") + kMissing);
    key("gemini");
    const auto job = send("POST", "/api/jobs/generate", {{"companyIds", {"a", "b", "zz"}}});
    EXPECT_EQ(job.body["kind"], "generate");
    EXPECT_EQ(job.body["condition"], "3社の分析・文面作成");
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE type = 'AI生成'"), 1);

    const std::string id = job.body["id"];
    EXPECT_EQ(send("POST", "/api/jobs/" + id + "/stop").body["status"], "停止");
    // Set by SQL to get a finished job without running one. Stopping it then succeeds but leaves
    // 完了 in place.
    seed_->exec("UPDATE jobs SET status = '完了' WHERE id = ?", id);
    EXPECT_EQ(send("POST", "/api/jobs/" + id + "/stop").body["status"], "完了");
    const auto unknown = send("POST", "/api/jobs/nope/stop");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["detail"], "ジョブが見つかりません");
}

TEST_F(JobsApiTest, SchedulesAreCheckedTimedAndLogged) {
    // Weekday 0 is Monday, as the logged 毎週月曜 shows. With ai off, the Serper key alone is enough.
    const json weekly = {
        {"name", "月曜の収集"},
        {"source", "マップ検索"},
        {"params", {{"keywords", {"税理士"}}, {"areas", {"神戸市"}}, {"ai", false}}},
        {"frequency", "weekly"},
        {"weekday", 0},
        {"time", "07:00"}};
    EXPECT_EQ(send("POST", "/api/schedules", weekly).body["detail"],
              std::string("Serper のAPIキー") + kMissing);
    // One lacks the leading zero, the other is past 23:59. No key is stored at this point, so 422
    // shows that the time is checked before the key.
    for (const char* time : {"7:00", "24:00"}) {
        auto bad = weekly;
        bad["time"] = time;
        const auto refused = send("POST", "/api/schedules", bad);
        EXPECT_EQ(refused.status, 422) << time;
        EXPECT_EQ(refused.body["detail"][0]["msg"], "時刻は HH:MM 形式で指定してください");
    }
    EXPECT_EQ(count("SELECT count(*) FROM schedules") + count("SELECT count(*) FROM activities"),
              0);

    key("serper");
    const auto created = send("POST", "/api/schedules", weekly);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string id = created.body["id"];
    // Skips the ten characters of the date and one separator. The rest must equal the time
    // exactly, so seconds would fail.
    EXPECT_EQ(created.body["nextRunAt"].get<std::string>().substr(11), "07:00");
    EXPECT_EQ(created.body["params"]["pages"], 1);
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE type = '設定変更' AND detail = "
                    "'定期実行「月曜の収集」（毎週月曜 07:00）を登録'"),
              1);

    // Switching a schedule off clears its next run and is logged as a stop, not as a registration.
    auto off = weekly;
    off["enabled"] = false;
    const auto updated = send("PUT", "/api/schedules/" + id, off);
    EXPECT_EQ(updated.body["nextRunAt"], "");
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE detail = "
                    "'定期実行「月曜の収集」を停止（毎週月曜 07:00）'"),
              1);
    EXPECT_EQ(send("PUT", "/api/schedules/nope", weekly).body["detail"], "見つかりません");

    EXPECT_EQ(send("DELETE", "/api/schedules/" + id).body, (json{{"deleted", id}}));
    // The second delete finds nothing, and the count below still sees one log entry after both
    // calls.
    EXPECT_EQ(send("DELETE", "/api/schedules/" + id).status, 404);
    EXPECT_EQ(
        count("SELECT count(*) FROM activities WHERE detail = '定期実行「月曜の収集」を削除'"), 1);
}

}  // namespace
}  // namespace itest
