/*
 * Checks the loading of demonstration data end to end against temporary databases. The shipped
 * file is tested for the variety of records it must bring, and a small data set built in code for
 * exact values, id mapping and failures. Each failure case changes that small set, writes it to a
 * file, and then looks through a second unit of work to see that nothing was kept. The helpers
 * column and count reduce a query to a set or a number, so that the expectations need no row
 * order.
 */
#include "app/demo/demo.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/access/account.hpp"
#include "app/db/records/credential.hpp"
#include "app/testing/temp_database.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {
namespace {

using nlohmann::json;
using Strings = std::set<std::string>;

// Being a set, the result drops duplicates and order: it tells which values occur in the first
// column, not how often.
Strings column(db::UnitOfWork& uow, const std::string& sql) {
    SQLite::Statement q(uow.db(), sql);
    Strings values;
    while (q.executeStep()) values.insert(q.getColumn(0).getString());
    return values;
}

// Reads the first column of the first row, which suits queries with a single count.
int count(db::UnitOfWork& uow, const std::string& sql) { return uow.db().execAndGet(sql).getInt(); }

// Routes the default logger into a string for the life of the object.
class CapturedLog {
  public:
    // The old logger is held here while it is replaced, so that the destructor can put it back.
    CapturedLog() : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        // Level and message only, with no time, so that a test can compare the whole line.
        sink->set_pattern("%l %v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("kovanta", sink));
    }
    // The sink writes to stream_ by reference. Restoring the logger in the destructor body takes
    // it out of use before the members are destroyed.
    ~CapturedLog() { spdlog::set_default_logger(previous_); }
    std::string text() const { return stream_.str(); }

  private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Runs on the default file. The comparisons with whole sets fail both when a value is missing from
// the shipped data and when an unexpected one turns up, so a change to that file may need a change
// here.
TEST(SeedDemo, ShippedDataFillsEveryScreen) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    // Must exist before the seeding, or the success message would go to the usual logger.
    CapturedLog log;
    ASSERT_TRUE(seed_demo(uow));

    // The seeded account should be found, not a new one made; the counts of one tenant and one
    // user below would show a second.
    const auto [tenant, user] = ensure_account(uow);
    // An exact match also proves that nothing else was logged up to this point, such as a warning.
    EXPECT_EQ(log.text(), "info デモデータを投入しました（" + tenant.name + "）\n");
    EXPECT_EQ(count(uow, "SELECT count(*) FROM tenants"), 1);
    EXPECT_EQ(count(uow, "SELECT count(*) FROM users"), 1);
    EXPECT_EQ(user.role, "管理者");
    EXPECT_NE(user.name, "担当者");  // the file's user, not the one ensure_account would make
    EXPECT_FALSE(tenant.setup_done);
    EXPECT_EQ(tenant.address, "兵庫県神戸市中央区〇〇1-2-3");
    // Shows that the budget object of the file survives being stored and read back.
    EXPECT_EQ(tenant.budget["monthlyJpy"], 1000);

    EXPECT_GE(count(uow, "SELECT count(*) FROM companies"), 30);
    // Every company came through read_company, which puts this prefix before the local id.
    EXPECT_EQ(count(uow, "SELECT count(*) FROM companies WHERE lead_key NOT LIKE 'seed:%'"), 0);
    EXPECT_EQ(column(uow, "SELECT status FROM companies"),
              (Strings{"未着手", "アプローチ中", "商談中", "受注", "失注", "対象外"}));
    EXPECT_EQ(column(uow, "SELECT source FROM companies"),
              (Strings{"手入力", "マップ検索", "国税庁API", "ニュース", "CSV取込"}));
    // These counts make sure that the data has companies of each blocked sort: refused sales,
    // unsubscribed and not to be called.
    EXPECT_GT(count(uow, "SELECT count(*) FROM companies WHERE sales_refusal <> ''"), 0);
    EXPECT_GT(count(uow, "SELECT count(*) FROM companies WHERE unsubscribed = 1"), 0);
    EXPECT_GT(count(uow, "SELECT count(*) FROM companies WHERE call_ng = 1"), 0);
    EXPECT_GT(count(uow, "SELECT count(*) FROM companies WHERE analysis IS NOT NULL"), 20);

    EXPECT_EQ(column(uow, "SELECT status FROM messages WHERE channel = 'email'"),
              (Strings{"下書き", "送信予約", "送信済み", "送信停止", "失敗"}));
    EXPECT_EQ(column(uow, "SELECT status FROM messages WHERE channel = 'form'"),
              (Strings{"下書き", "送信済み"}));
    // As many distinct tokens as messages means that no two messages share one.
    EXPECT_EQ(count(uow, "SELECT count(DISTINCT unsubscribe_token) FROM messages"),
              count(uow, "SELECT count(*) FROM messages"));
    // A profile reference that could not be mapped is stored as an empty string, which matches no
    // profile id and would be counted here.
    EXPECT_EQ(count(uow,
                    "SELECT count(*) FROM messages WHERE profile_id NOT IN "
                    "(SELECT id FROM service_profiles)"),
              0);
    EXPECT_TRUE(column(uow, "SELECT result FROM call_logs").count("NG（以後架電しない）"));
    EXPECT_EQ(column(uow, "SELECT type FROM activities"),
              (Strings{"設定変更", "ステータス変更", "担当変更", "警告解除", "配信停止", "架電",
                       "メモ", "連絡先", "メール承認", "フォーム送信", "データ出力", "収集",
                       "AI生成", "メール送信"}));
    EXPECT_EQ(column(uow, "SELECT kind FROM suppressions"),
              (Strings{"メールアドレス", "ドメイン", "企業", "電話番号"}));
    EXPECT_EQ(column(uow, "SELECT reason FROM suppressions"),
              (Strings{"営業お断り表記", "配信停止リンク", "電話で拒否", "架電NG", "手動登録",
                       "送信エラー（返送）"}));

    // Joining status and error in one value proves that the text appears on failed jobs and on no
    // others.
    EXPECT_EQ(column(uow, "SELECT status || ':' || error FROM jobs WHERE error <> ''"),
              Strings{"失敗:Serper のクレジットが不足しました"});
    EXPECT_EQ(count(uow, "SELECT count(*) FROM jobs WHERE status = '失敗'"), 1);
    // Together with the next check this covers both branches of the kind derived from the source.
    EXPECT_EQ(column(uow, "SELECT kind FROM jobs WHERE source = 'AI生成'"), Strings{"generate"});
    EXPECT_EQ(column(uow, "SELECT kind FROM jobs WHERE source <> 'AI生成'"), Strings{"collect"});

    // A label of the data file that has no entry in the label table would appear here as its
    // original text.
    EXPECT_EQ(column(uow, "SELECT service FROM usage_records"),
              (Strings{"serper", "gemini_input", "gemini_output", "nta"}));
    // The first seven characters of the time are the month, as in "2026-11", so the usage must
    // spread over three months.
    EXPECT_EQ(column(uow, "SELECT substr(at, 1, 7) FROM usage_records").size(), 3u);

    const auto nta = db::find_credential(uow.db(), tenant.id, "nta");
    // An assertion that stops the test, because the result is dereferenced right after.
    ASSERT_TRUE(nta);
    EXPECT_EQ(nta->status, "発行待ち");
    EXPECT_EQ(nta->encrypted_value, "");
}

TEST(SeedDemo, LoadsNothingWhenATenantExists) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    // Creates the tenant that must keep the data set out.
    const auto existing = ensure_account(uow).first;
    // Reading this absent file would throw, so a plain false proves that the tenant check comes
    // first.
    EXPECT_FALSE(seed_demo(uow, database.dir() / "absent.json"));  // the file is not even read
    EXPECT_FALSE(seed_demo(uow));
    EXPECT_EQ(count(uow, "SELECT count(*) FROM companies"), 0);
    // The tenant from before is still the first one, under its old id.
    EXPECT_EQ(db::first_tenant(uow.db())->id, existing.id);
}

// The smallest data set that loads: one record of each kind.
json small_data() {
    // Analysis is null and callMemo is an object, so that both forms allowed for these keys are
    // read.
    const auto company = json{{"id", "c1"},
                              {"name", "株式会社テスト運輸"},
                              {"industry", "運送会社"},
                              {"address", "兵庫県神戸市東灘区"},
                              {"url", "https://t.example.jp/"},
                              {"source", "マップ検索"},
                              {"sourceDetail", "運送会社 / 神戸市東灘区"},
                              {"trigger", ""},
                              {"status", "未着手"},
                              {"owner", ""},
                              {"phones", {"078-000-0001"}},
                              {"faxes", json::array()},
                              {"emails", {"info@t.example.jp"}},
                              {"forms", json::array()},
                              {"salesRefusal", ""},
                              {"unsubscribed", false},
                              {"callNg", false},
                              {"analysis", nullptr},
                              {"callMemo", {{"opening", "お世話になります"}}},
                              {"nextCallAt", ""},
                              {"lastContactAt", ""},
                              {"apiCostJpy", 0.5},
                              {"tags", json::array()},
                              {"createdAt", "2026-12-01T09:00"}};
    const auto message =
        json{{"companyId", "c1"}, {"channel", "email"}, {"to", "info@t.example.jp"},
             {"subject", "件名"}, {"body", "本文"},     {"status", "下書き"},
             {"profileId", "p1"}, {"scheduledAt", ""},  {"sentAt", ""},
             {"approvedBy", ""},  {"error", ""}};
    auto no_profile = message;
    // No profile has this id. The message must still load, with an empty profile.
    no_profile["profileId"] = "p9";
    // Messages, activities and usage hold two records each, to pair a normal case with a special
    // one: the profile p9 and the company c404 do not exist, and "brave" is a service key where
    // the other entry has a label.
    return {
        {"businessName", "テスト商会"},
        {"rules", {{"perDay", 10}}},
        {"budget", {{"monthlyJpy", 500}}},
        {"users", {{{"name", "山田 花子"}, {"email", "hanako@example.jp"}}}},
        {"profiles",
         {{{"id", "p1"},
           {"name", "制作"},
           {"serviceName", "ホームページ制作"},
           {"target", ""},
           {"strengths", {"速い"}},
           {"cta", ""},
           {"tone", ""},
           {"signature", ""},
           {"active", true}}}},
        {"companies", {company}},
        {"callLogs",
         {{{"companyId", "c1"},
           {"at", "2026-12-02T10:00"},
           {"user", "山田 花子"},
           {"phone", "078-000-0001"},
           {"result", "不在"},
           {"note", ""},
           {"nextAt", ""}}}},
        {"messages", {message, no_profile}},
        {"activities",
         {{{"companyId", "c1"},
           {"at", "2026-12-02T10:00"},
           {"user", "山田 花子"},
           {"type", "架電"},
           {"detail", "078-000-0001 → 不在"}},
          {{"companyId", "c404"},
           {"at", "2026-12-03T10:00"},
           {"user", "山田 花子"},
           {"type", "メモ"},
           {"detail", "消えた企業"}}}},
        {"jobs",
         {{{"source", "マップ検索"},
           {"condition", "運送会社 × 1地域 × 1ページ"},
           {"status", "完了"},
           {"processed", 3},
           {"total", 3},
           {"found", 1},
           {"startedAt", "2026-12-01T08:55"},
           {"finishedAt", "2026-12-01T09:05"},
           {"costJpy", 1.5},
           {"user", "山田 花子"}}}},
        {"suppressions",
         {{{"kind", "電話番号"},
           {"value", "078-000-0009"},
           {"reason", "架電NG"},
           {"at", "2026-12-02T10:00"},
           {"user", "山田 花子"}}}},
        {"usage",
         {{{"month", "2026-11"}, {"service", "Gemini 入力"}, {"units", 1000000}, {"jpy", 300}},
          {{"month", "2026-12"}, {"service", "brave"}, {"units", 4}, {"jpy", 3}}}},
    };
}

// The stream is a temporary, so it is closed and its text written out at the end of that
// statement, before the path is returned for reading.
std::filesystem::path write_file(const std::filesystem::path& dir, const std::string& text) {
    const auto file = dir / "seed_data.json";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Local ids such as c1 and p1 must not reach the reference columns, so the expected values are the
// new ids read back from the database.
TEST(SeedDemo, MapsLocalIdsAndUsageLabels) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    ASSERT_TRUE(seed_demo(uow, write_file(database.dir(), small_data().dump())));

    // The small set has one company and one profile, so the first row is the right one.
    const auto company_id = uow.db().execAndGet("SELECT id FROM companies").getString();
    const auto profile_id = uow.db().execAndGet("SELECT id FROM service_profiles").getString();
    // The lead key is the one place where the local id is kept.
    EXPECT_EQ(uow.db().execAndGet("SELECT lead_key FROM companies").getString(), "seed:c1");
    EXPECT_EQ(column(uow, "SELECT company_id FROM call_logs"), Strings{company_id});
    // The first message refers to p1 and gets its new id; the second refers to p9 and gets an
    // empty string.
    EXPECT_EQ(column(uow, "SELECT profile_id FROM messages"), (Strings{profile_id, ""}));
    // The coalesce makes a null visible as text, so the activity of c404 is proved to hold null
    // and not an empty string.
    EXPECT_EQ(column(uow, "SELECT coalesce(company_id, 'null') || ' ' || detail FROM activities"),
              (Strings{company_id + " 078-000-0001 → 不在", "null 消えた企業"}));

    // Times in this format sort by date as plain text, so the November entry comes before the
    // December one.
    SQLite::Statement usage(uow.db(),
                            "SELECT service, at, units, usd, jpy, detail, job_id, company_id "
                            "FROM usage_records ORDER BY at");
    ASSERT_TRUE(usage.executeStep());
    EXPECT_EQ(usage.getColumn(0).getString(), "gemini_input");
    // The month "2026-11" from the file with the fixed day and time added.
    EXPECT_EQ(usage.getColumn(1).getString(), "2026-11-05T10:00");
    EXPECT_DOUBLE_EQ(usage.getColumn(2).getDouble(), 1000000);
    // 300 yen divided by 150 yen per dollar.
    EXPECT_DOUBLE_EQ(usage.getColumn(3).getDouble(), 2.0);
    EXPECT_DOUBLE_EQ(usage.getColumn(4).getDouble(), 300);
    EXPECT_EQ(usage.getColumn(5).getString(), "デモデータ");
    // Usage from the file belongs to no job and no company, and read_usage sets neither field.
    EXPECT_EQ(usage.getColumn(6).getString(), "");
    EXPECT_EQ(usage.getColumn(7).getString(), "");
    ASSERT_TRUE(usage.executeStep());
    EXPECT_EQ(usage.getColumn(0).getString(), "brave");  // a key passes unchanged
}

// Each case gets its own edit of the small data and the start of the message it must cause. All
// but the last fail while reading, before anything is written; the last one fails during storing
// and so depends on the rollback.
TEST(SeedDemo, BrokenFileStoresNothing) {
    const struct {
        const char* name;
        std::function<std::string(json&)> file;  // the file's text, made from the small data
        std::string problem;
    } cases[] = {
        {"missing top-level key",
         [](json& d) {
             // The last key read_content asks for, so all other parts have been read by the time
             // this fails.
             d.erase("usage");
             return d.dump();
         },
         "を読み込めません: キー「usage」がありません"},
        {"missing field",
         [](json& d) {
             d["companies"][0].erase("faxes");
             return d.dump();
         },
         "を読み込めません: 「companies[0]」にキー「faxes」がありません"},
        {"wrong type",
         [](json& d) {
             // A single string where an array is needed; the message must give the full path to
             // the field.
             d["companies"][0]["phones"] = "078";
             return d.dump();
         },
         "を読み込めません: "
         "「companies[0].phones」の型が正しくありません（文字列の配列が必要です）"},
        {"call of an unknown company",
         [](json& d) {
             d["callLogs"][0]["companyId"] = "c2";
             return d.dump();
         },
         "を読み込めません: 「callLogs[0].companyId」の「c2」に当たる企業がありません"},
        {"message of an unknown company",
         [](json& d) {
             // Changes the second message, so the index in the reported place has to be 1.
             d["messages"][1]["companyId"] = "c9";
             return d.dump();
         },
         "を読み込めません: 「messages[1].companyId」の「c9」に当たる企業がありません"},
        {"no user",
         [](json& d) {
             // Still an array, so the type check passes and the separate check for an empty list
             // has to catch it.
             d["users"] = json::array();
             return d.dump();
         },
         "を読み込めません: 「users」が空です"},
        {"invalid JSON",
         [](json&) { return std::string("{\n  \"rules\": {},\n  \"budget\": ,\n}"); },
         "を読み込めません: JSON の形式が正しくありません（3 行目）"},
        // Fails only while storing, after the tenant row was written.
        {"duplicate company id",
         [](json& d) {
             // Reading accepts the copy. On storing, both rows get different new ids but the same
             // lead key, "seed:c1".
             d["companies"].push_back(d["companies"][0]);
             return d.dump();
         },
         "を投入できません: "},
    };
    for (const auto& c : cases) {
        // A new database for every case, so that rows left by one could not hide or cause a
        // failure in the next.
        testing::TempDatabase database;
        auto data = small_data();
        // The edit runs on this case's own copy and returns the text to write, which need not be
        // valid JSON.
        const auto file = write_file(database.dir(), c.file(data));
        {
            db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
            try {
                seed_demo(uow, file);
                // Records the failure without leaving the test, so the remaining cases still run.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const DemoDataError& e) {
                // Searching backwards from position 0 can match only at the start, so this tests a
                // prefix. The storing case needs that, because its message ends with the text of
                // the underlying error.
                EXPECT_EQ(std::string(e.what()).rfind(
                              "デモデータ（" + leadgen::path_to_utf8(file) + "）" + c.problem, 0),
                          0u)
                    << c.name << ": " << e.what();
            }
            uow.commit();  // a caller that goes on with its unit of work stores nothing either
        }
        // Opened after the writing unit of work has gone out of scope, so it sees what was really
        // kept in the database.
        db::UnitOfWork reader(database.pool(), db::UnitOfWork::Mode::kRead);
        // The tenant is the first row written, so it is the one most likely to stay behind after
        // an incomplete rollback.
        EXPECT_EQ(count(reader, "SELECT count(*) FROM tenants"), 0) << c.name;
        EXPECT_EQ(count(reader, "SELECT count(*) FROM companies"), 0) << c.name;
    }
}

// Compares the whole message, since here the reason is fixed and nothing variable follows it.
TEST(SeedDemo, MissingFileNamesIt) {
    testing::TempDatabase database;
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    const auto file = database.dir() / "nowhere.json";
    try {
        seed_demo(uow, file);
        // Reached when seeding does not throw; without it the test would pass with no error at
        // all.
        FAIL() << "no error";
    } catch (const DemoDataError& e) {
        EXPECT_EQ(std::string(e.what()), "デモデータ（" + leadgen::path_to_utf8(file) +
                                             "）を読み込めません: ファイルがありません");
    }
}

}  // namespace
}  // namespace kovanta
