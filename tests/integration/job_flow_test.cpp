// The main job end to end over HTTP: company information, keys (checked against the local
// doubles) and a proposal profile are saved, a map-listing job runs on the worker, and the
// snapshot shows what it found; a server killed mid-job runs the job again after its restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "fakes/fakes_process.hpp"
#include "support/job_api.hpp"
#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace itest {
namespace {

using kovanta::testing::TempFolder;
using nlohmann::json;

// Builds one entry of the map listing that the local double answers with. All five parameters are
// strings, so two swapped arguments would still compile.
json place(const std::string& cid, const std::string& title, const std::string& phone,
           const std::string& website, const std::string& address) {
    return {{"cid", cid},         {"title", title},     {"phoneNumber", phone},
            {"website", website}, {"address", address}, {"category", "商社"}};
}

TEST(JobFlow, SettingsKeysProfileThenAMapJobWithGeneration) {
    fakes::FakesProcess fakes({.sites = job_fixture_sites()});
    TempFolder folder;
    ServerProcess server(worker_options(folder.path(), fakes));
    auto client = server.client();

    const std::string osaka = fakes.site_url("enrich-osaka") + "/";
    const std::string kobe = fakes.site_url("enrich-kobe") + "/";
    {
        // Two companies are known before the job runs, one only by its phone number and one only
        // by its website, so that each way of recognising a duplicate is used once. The braces
        // close this connection before the job starts.
        Seed seed(folder.path() / "kovanta.db");
        seed.company("電話で一致する会社", R"(["06-1111-2222"])");
        seed.company("サイトで一致する会社", "[]", "[]", kobe);
    }
    // The places answer is keyed by area and keyword, 神戸市 商社, just as the job below combines them.
    // Entry 102 has the phone number of a stored company. Entry 103 has neither a known number nor
    // a website, so the search answer must supply the Kobe address before it can be matched to the
    // other one.
    fakes.set_config(
        {{"serper",
          {{"places",
            {{"神戸市 商社",
              json::array({place("101", "大阪テスト商事株式会社", "06-6123-4567", osaka,
                                 "〒530-0001 大阪府大阪市北区梅田1-1"),
                           place("102", "電話の会社", "06-1111-2222", "", "大阪府大阪市北区1"),
                           place("103", "神戸テスト商事", "078-777-0000", "",
                                 "〒650-0001 兵庫県神戸市中央区波止場町1-1")})}}},
           {"search",
            {{"*", json::array({{{"link", kobe},
                                 {"title", "神戸テスト商事 公式"},
                                 {"snippet", "兵庫県神戸市中央区"}}})}}}}}});

    call(*client, "PUT", "/api/settings/company",
         {{"name", "株式会社サンプル会計"},
          {"address", "兵庫県神戸市中央区"},
          {"phone", "078-000-0000"},
          {"email", "info@sample-kaikei.example"},
          {"userName", "山田"},
          {"setupDone", true}});
    // Saving a key also tries it out, here against the local double, and the answer carries the
    // result.
    EXPECT_EQ(
        call(*client, "PUT", "/api/credentials/serper", {{"value", "test-serper-key"}})["status"],
        "接続OK");
    EXPECT_EQ(
        call(*client, "PUT", "/api/credentials/gemini", {{"value", "test-gemini-key"}})["status"],
        "接続OK");
    call(*client, "POST", "/api/profiles",
         {{"name", "記帳代行"}, {"serviceName", "クラウド記帳代行"}, {"target", "中小企業"}});

    const auto job =
        call(*client, "POST", "/api/jobs/places",
             {{"keywords", {"商社"}}, {"areas", {"神戸市"}}, {"pages", 1}, {"ai", true}});
    const auto done = finished_job(*client, job["id"]);
    EXPECT_EQ(done["status"], "完了") << done;
    // All three entries are processed: one is new and counts as found, the other two are merged,
    // so 1 + 2 = 3.
    EXPECT_EQ(done["processed"], 3);
    EXPECT_EQ(done["found"], 1);
    EXPECT_EQ(done["merged"], 2);
    EXPECT_GT(done["costJpy"].get<double>(), 0.0);

    const auto snapshot = call(*client, "GET", "/api/bootstrap");
    ASSERT_EQ(snapshot["companies"].size(), 3u);
    // Its results: the company it stored and the two it merged into, each once.
    auto results = snapshot["jobs"][0]["companyIds"].get<std::vector<std::string>>();
    // Both lists are sorted because the order is not under test. Comparing them whole also catches
    // an id listed twice, which a search for each id would miss.
    std::sort(results.begin(), results.end());
    std::vector<std::string> all;
    for (const auto& c : snapshot["companies"]) all.push_back(c["id"]);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(results, all);
    const auto found =
        std::find_if(snapshot["companies"].begin(), snapshot["companies"].end(),
                     [](const json& c) { return c["name"] == "大阪テスト商事株式会社"; });
    ASSERT_NE(found, snapshot["companies"].end());
    EXPECT_GT((*found)["apiCostJpy"].get<double>(), 0.0);
    EXPECT_FALSE((*found)["analysis"].is_null());
    EXPECT_FALSE((*found)["callMemo"].is_null());
    // Generation for the one new company must leave exactly one draft.
    const auto drafts =
        std::count_if(snapshot["messages"].begin(), snapshot["messages"].end(),
                      [&](const json& m) { return m["companyId"] == (*found)["id"]; });
    EXPECT_EQ(drafts, 1);
    EXPECT_FALSE(snapshot["usage"].empty());
    // Only the beginning of the closing entry is compared, since the cost after 約 depends on the
    // usage.
    const auto closing = std::count_if(
        snapshot["activities"].begin(), snapshot["activities"].end(), [](const json& a) {
            return a["detail"].get<std::string>().starts_with(
                "ジョブ完了: マップ検索 / 商社 × 1地域 × 1ページ（1社・約");
        });
    EXPECT_EQ(closing, 1);
}

// Waits (up to 10 s) until the job has stored `count` companies.
void wait_for_companies(Seed& seed, long long count) {
    // Gives up silently when the time is over, so a caller that depends on the count has to check
    // it afterwards.
    for (int i = 0; i < 400 && seed.count("SELECT count(*) FROM companies") < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// Waits until the job's row says 実行中.
void wait_running(Seed& seed, const std::string& job_id) {
    // Waits at most 200 × 25 ms, or 5 s, and then also returns without a failure.
    for (int i = 0;
         i < 200 && seed.text("SELECT status FROM jobs WHERE id = ?", job_id) != "実行中"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// Gives a null value if the company is not in the snapshot. Looking up a key in that const value
// throws, so the caller fails instead of comparing nothing.
json company_in(const json& snapshot, const std::string& id) {
    for (const auto& c : snapshot["companies"]) {
        if (c["id"] == id) return c;
    }
    return json();
}

TEST(JobFlow, WhatTheUserChangesWhileTheModelWritesSurvives) {
    fakes::FakesProcess fakes;
    TempFolder folder;
    ServerProcess server(worker_options(folder.path(), fakes));
    auto client = server.client();
    prepare_generation(*client);
    Seed seed(folder.path() / "kovanta.db");
    const auto id = seed.company("ゆっくり分析される会社", R"(["078-111-2222"])",
                                 R"(["info@slow.example.jp"])", "https://slow.example.jp/");
    // The excerpt is stored beforehand, so the company already has text about its business when
    // the generate job takes it up.
    seed.exec("UPDATE companies SET site_excerpt = '会計ソフトの導入支援をしています' WHERE id = ?",
              id);
    // Set after prepare_generation, so the delay slows the job's calls to the model and not the
    // setup.
    fakes.set_config({{"gemini", {{"delay_ms", 1500}}}});

    const auto job = call(*client, "POST", "/api/jobs/generate", {{"companyIds", {id}}});
    wait_running(seed, job["id"]);
    // The job is running and the model takes 1500 ms, so 400 ms later it has read the company but
    // has no answer yet. A job that wrote back the whole company it had read would undo the two
    // requests that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the model is writing now
    call(*client, "PATCH", "/api/companies/" + id,
         {{"status", "商談中"}, {"owner", "佐藤"}, {"tags", {"重要"}}, {"unsubscribed", true}});
    call(*client, "POST", "/api/companies/" + id + "/calls",
         {{"result", "不在"}, {"nextAt", "2026-12-24T10:00"}});

    EXPECT_EQ(finished_job(*client, job["id"])["status"], "完了");
    const auto company = company_in(call(*client, "GET", "/api/bootstrap"), id);
    // The missed call recorded meanwhile must not lower 商談中 either: it moves a new company to
    // アプローチ中, but not one that is further on.
    EXPECT_EQ(company["status"], "商談中");
    EXPECT_EQ(company["owner"], "佐藤");
    EXPECT_EQ(company["tags"], json({"重要"}));
    EXPECT_EQ(company["unsubscribed"], true);
    EXPECT_EQ(company["nextCallAt"], "2026-12-24T10:00");
    EXPECT_FALSE(company["lastContactAt"].get<std::string>().empty());
    // The other half of the check: the job's own results were stored as well, next to the user's
    // changes.
    EXPECT_FALSE(company["analysis"].is_null());
    EXPECT_FALSE(company["callMemo"].is_null());
}

TEST(JobFlow, StopRequestEndsTheJobBeforeItsNextLead) {
    fakes::FakesProcess fakes;
    TempFolder folder;
    ServerProcess server(worker_options(folder.path(), fakes));
    auto client = server.client();
    const std::string job_id = slow_csv_job(fakes, *client, {.count = 6});
    Seed seed(folder.path() / "kovanta.db");
    // Waits for the first company so that the stop arrives in the middle of the list and not
    // before the job has begun.
    wait_for_companies(seed, 1);
    // The request is answered with 停止 straight away, while finishedAt and the final counts are
    // read once the job has ended.
    EXPECT_EQ(call(*client, "POST", "/api/jobs/" + job_id + "/stop")["status"], "停止");

    const auto done = finished_job(*client, job_id);
    EXPECT_EQ(done["status"], "停止");
    // Fewer than six were processed, so the stop took effect between leads and the rest of the
    // list was left alone.
    EXPECT_LT(done["processed"].get<int>(), 6);
    EXPECT_FALSE(done["finishedAt"].get<std::string>().empty());
    EXPECT_EQ(
        seed.count("SELECT count(*) FROM activities WHERE detail LIKE 'ジョブ停止: CSV取込 / %'"),
        1);
}

TEST(JobFlow, KilledServerRunsTheJobAgainWithoutDuplicates) {
    fakes::FakesProcess fakes;
    constexpr int kSites = 6;
    TempFolder folder;
    std::string job_id;
    {
        // The block ends the first server's life before another one opens the same folder. Only
        // job_id is carried over.
        ServerProcess server(worker_options(folder.path(), fakes));
        auto client = server.client();
        job_id = slow_csv_job(fakes, *client, {.count = kSites});
        Seed seed(folder.path() / "kovanta.db");
        wait_for_companies(seed, 2);
        // The wait gives up silently, so this makes sure that something was stored before the
        // kill. Without it the check for duplicates would prove nothing.
        ASSERT_GE(seed.count("SELECT count(*) FROM companies"), 2);
        // SIGKILL cannot be caught, so the server has no chance to tidy up and the job's row keeps
        // saying 実行中. The next start must take such a job up again.
        server.process().kill_now(SIGKILL);
        server.process().wait_exit(std::chrono::seconds(5));
        EXPECT_EQ(seed.text("SELECT status FROM jobs WHERE id = ?", job_id), "実行中");
    }
    ServerProcess again(worker_options(folder.path(), fakes));
    auto client = again.client();
    const auto done = finished_job(*client, job_id);
    EXPECT_EQ(done["status"], "完了") << done;
    EXPECT_EQ(done["processed"], kSites);
    EXPECT_EQ(done["found"], kSites);  // those stored before the kill and those after
    Seed seed(folder.path() / "kovanta.db");
    // The total shows that nothing is missing or stored twice, and the distinct keys that the six
    // are really different leads.
    EXPECT_EQ(seed.count("SELECT count(*) FROM companies"), kSites);
    EXPECT_EQ(seed.count("SELECT count(DISTINCT lead_key) FROM companies"), kSites);
}

TEST(JobFlow, CompanyStoredJustBeforeAKillGetsItsDraftsAfterTheRestart) {
    fakes::FakesProcess fakes({.sites = job_fixture_sites()});
    TempFolder folder;
    std::string job_id;
    {
        ServerProcess server(worker_options(folder.path(), fakes));
        auto client = server.client();
        prepare_generation(*client);
        // Four seconds per answer leave a wide gap between storing a company and receiving its
        // texts, and the kill has to fall into it.
        fakes.set_config({{"gemini", {{"delay_ms", 4000}}}});
        const std::string csv = "企業名,ホームページ\n大阪テスト商事株式会社," +
                                fakes.site_url("enrich-osaka") + "/\n神戸テスト商事," +
                                fakes.site_url("enrich-kobe") + "/\n";
        // The file and the ai flag travel as parts of one multipart form. The flag is the text
        // true, not a JSON value.
        httplib::MultipartFormDataItems form = {{"file", csv, "two.csv", "text/csv"},
                                                {"ai", "true", "", ""}};
        const auto res = client->Post("/api/jobs/csv", form);
        ASSERT_TRUE(res && res->status == 200);
        job_id = json::parse(res->body)["id"];
        Seed seed(folder.path() / "kovanta.db");
        wait_for_companies(seed, 1);
        // Exactly one: the first company is in the database while its generation is unfinished,
        // and the second has not been reached.
        ASSERT_EQ(seed.count("SELECT count(*) FROM companies"), 1);  // stored, the model writing
        server.process().kill_now(SIGKILL);
        server.process().wait_exit(std::chrono::seconds(5));
    }
    // The fakes outlive the server, so the delay has to be taken back or the second run would be
    // just as slow.
    fakes.set_config({{"gemini", {{"delay_ms", 0}}}});
    ServerProcess again(worker_options(folder.path(), fakes));
    auto client = again.client();
    const auto done = finished_job(*client, job_id);
    EXPECT_EQ(done["status"], "完了") << done;
    EXPECT_EQ(done["found"], 2);
    Seed seed(folder.path() / "kovanta.db");
    EXPECT_EQ(seed.count("SELECT count(*) FROM companies"), 2);
    // The first company was already stored when the job was repeated, so skipping it as known
    // would leave it without an analysis. Both must have one.
    EXPECT_EQ(seed.count("SELECT count(*) FROM companies WHERE analysis IS NOT NULL"), 2);
    // Once the job is finished, no row may still name a company as pending.
    EXPECT_EQ(seed.count("SELECT count(*) FROM jobs WHERE pending_company_id <> ''"), 0);
    // Each company carries what its own generation cost.
    EXPECT_EQ(
        seed.count("SELECT count(*) FROM companies c WHERE NOT EXISTS (SELECT 1 FROM "
                   "usage_records u WHERE u.company_id = c.id AND u.service = 'gemini_input')"),
        0);
}

TEST(JobFlow, TerminationEndsARunningJobAtOnceAndTheNextStartFinishesIt) {
    fakes::FakesProcess fakes;
    constexpr int kSites = 5;
    TempFolder folder;
    std::string job_id;
    {
        ServerProcess server(worker_options(folder.path(), fakes));
        auto client = server.client();
        // With 3 s per site the server is almost certain to be waiting for an answer when the
        // signal comes.
        job_id = slow_csv_job(fakes, *client, {.count = kSites, .delay_ms = 3000});
        Seed seed(folder.path() / "kovanta.db");
        wait_for_companies(seed, 1);
        server.process().kill_now(SIGTERM);
        // Each site answers after 3 s and the rest of the list would take half a minute: the
        // transfer under way is cut off and the job stops before it stores anything more.
        EXPECT_TRUE(server.process().wait_exit(std::chrono::milliseconds(2500)));
        // Unlike SIGKILL, SIGTERM can be handled: the job is put back to 待機中 before the server
        // exits, so the next start finds it waiting and not apparently running.
        EXPECT_EQ(seed.text("SELECT status FROM jobs WHERE id = ?", job_id), "待機中");
    }
    ServerProcess again(worker_options(folder.path(), fakes));
    auto client = again.client();
    const auto done = finished_job(*client, job_id);
    EXPECT_EQ(done["status"], "完了") << done;
    // Found covers both runs: the companies stored before the signal and those added after the
    // restart.
    EXPECT_EQ(done["found"], kSites);
    Seed seed(folder.path() / "kovanta.db");
    EXPECT_EQ(seed.count("SELECT count(DISTINCT lead_key) FROM companies"), kSites);
    EXPECT_EQ(seed.count("SELECT count(*) FROM companies"), kSites);
}

}  // namespace
}  // namespace itest
