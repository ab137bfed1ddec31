// Collection and generation jobs run to their end against the local doubles of the paid services
// and fixture web sites, on a real database.
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "app/db/records/company.hpp"
#include "app/db/records/email_source.hpp"
#include "app/db/records/service_profile.hpp"
#include "app/jobs/create_job.hpp"
#include "app/pipelines/job_runner.hpp"
#include "app/testing/jobs_database.hpp"
#include "app/testing/secret_box.hpp"
#include "leadgen/net/sleep.hpp"
#include "platform/environment.hpp"
#include "testing/shared_fakes.hpp"

namespace kovanta {
namespace {

using nlohmann::json;

// Each test gets a fresh fixture with its own database, secret box and base configuration, while
// the fakes process is shared between tests. A test sets what the fakes answer, seeds companies,
// calls run() and then checks the job row, the tables and the requests the fakes received.
class PipelinesTest : public ::testing::Test {
  protected:
    // The fixture sites and the paid services' doubles, cleared for each test.
    static fakes::FakesProcess& fakes() { return testing::shared_fakes(); }

    static void SetUpTestSuite() {
        // The paid services share one base address, that of the fakes process. The variables are
        // set before the first test builds its fixture and stay set for the whole suite.
        for (const char* service :
             {"KOVANTA_SERPER_URL", "KOVANTA_GEMINI_URL", "KOVANTA_NTA_URL"}) {
            platform::set_env(service, fakes().base_url());
        }
        // The fixture sites live on loopback, which site clients refuse without the test switch.
        platform::set_env("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    }

    PipelinesTest()
        : database_(std::vector<std::string>{}), box_(testing::secret_box_for("pipeline-test")) {
        // The fakes outlive a test, so answers and recorded requests of the previous one must go
        // before this one counts its own.
        fakes().reset();
        // Zero pauses between page reads and searches keep the tests quick; they change no result.
        base_.scraper.sleep_seconds = 0;
        base_.search.request_interval_seconds = 0;
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // The keys are encrypted with the same box that run() hands to the job, otherwise the job
        // could not open them.
        database_.add_key(uow, "serper", box_.encrypt("test-serper-key"));
        database_.add_key(uow, "gemini", box_.encrypt("test-gemini-key"));
        // Most jobs here name no profile, so job_profile falls through to the first active one.
        // The map test relies on that when it expects drafts under profile-1.
        db::ServiceProfile profile;
        profile.id = "profile-1";
        profile.tenant_id = database_.tenant_id();
        profile.name = "記帳代行";
        profile.service_name = "クラウド記帳代行";
        db::insert_profile(uow.db(), profile);
        uow.commit();
    }

    // Stores a company as it stood before the job and returns its id. The phones, site and lead
    // key are what a collected lead may match it by.
    std::string company(const std::string& name, const std::vector<std::string>& phones,
                        const std::string& url = "", const std::string& lead_key = "") {
        db::Company c;
        c.id = new_id();
        c.tenant_id = database_.tenant_id();
        c.name = name;
        c.phones = phones;
        c.url = url;
        // The fresh id makes the default key unique, so companies seeded without a key never
        // collide with each other or with a place: key from a listing.
        c.lead_key = lead_key.empty() ? "manual:" + c.id : lead_key;
        c.created_at = now_str();
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        db::insert_company(uow.db(), c);
        uow.commit();
        return c.id;
    }

    // Takes a job through its whole life: registered, committed, run on the same unit of work,
    // then read back through a separate read unit. The tests therefore see what was committed, not
    // what run_job left in memory.
    db::Job run(const std::string& kind, const std::string& source, const json& params) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // The parameters pass through read_job_params here and again in run_job, so the stored
        // form has to survive the round trip.
        auto job = create_job(uow, database_.tenant_id(), database_.user_id(), "担当者", kind,
                              source, "条件", read_job_params(source, params));
        uow.commit();
        // shutting_down stays null, so check_interrupted never throws and a job cannot go back to
        // waiting in these tests.
        run_job(uow, job, JobEnvironment{box_, base_});
        db::UnitOfWork reader(database_.pool(), db::UnitOfWork::Mode::kRead);
        // The dereference counts on the row being there: run_job updates the job and does not
        // delete it.
        return *db::find_job(reader.db(), database_.tenant_id(), job.id);
    }

    template <class... Args>
    long long count(const std::string& sql, const Args&... args) {
        return database_.count(sql, args...);
    }

    // Members are built in this order, before the constructor body runs, so the database, the box
    // and the replaced sleep are ready when the body stores the keys.
    testing::JobsDatabase database_;
    SecretBox box_;
    leadgen::AppConfig base_;
    // While the fixture lives, waits that go through this sleep function return at once.
    leadgen::ScopedSleepFunction no_waits_{[](double) {}};
};

// Builds one map listing as the fake search service returns it. The cid ends up in the lead key:
// 101 is stored as place:101. An empty website makes the job look for the site itself.
json place(const std::string& cid, const std::string& title, const std::string& phone,
           const std::string& website, const std::string& address) {
    return {{"cid", cid},         {"title", title},     {"phoneNumber", phone},
            {"website", website}, {"address", address}, {"category", "商社"}};
}

// One listing for each way a lead can go: 101 is new, 102 matches a company by telephone, 103
// matches one by the site found for it, and 999 is already known by its key.
TEST_F(PipelinesTest, MapJobSkipsMergesAndStoresWithAnalysisAndDrafts) {
    const std::string kobe = fakes().site_url("enrich-kobe") + "/";
    const std::string osaka = fakes().site_url("enrich-osaka") + "/";
    // The same number as listing 102, which is what joins the two.
    const auto by_phone = company("電話で一致する会社", {"06-1111-2222"});
    // Has no telephone, so listing 103 can reach it only through its site.
    const auto by_site = company("サイトで一致する会社", {}, kobe);
    // The key equals the one listing 999 gets, so that listing is skipped rather than merged.
    company("取得済みの会社", {}, "", "place:999");
    // What an earlier reading found for the company the Kobe lead merges into.
    database_.exec(
        "INSERT INTO email_sources (id, tenant_id, company_id, email, page_url, found_at) "
        "VALUES ('earlier', ?, ?, 'old@kobe-test-shoji.co.jp', "
        "'https://kobe.example/contact', '2025-04-01T10:00')",
        database_.tenant_id(), by_site);
    // The answer is filed under area and keyword joined by a space, the query the job makes from
    // 神戸市 and 商社. The web search answers any query with the Kobe site, which gives listing 103 its
    // address.
    fakes().set_config(
        {{"serper",
          {{"places",
            {{"神戸市 商社",
              json::array({place("101", "大阪テスト商事株式会社", "06-6123-4567", osaka,
                                 "〒530-0001 大阪府大阪市北区梅田1-1"),
                           place("102", "電話の会社", "06-1111-2222", "", "大阪府大阪市北区1"),
                           place("103", "神戸テスト商事", "078-777-0000", "",
                                 "〒650-0001 兵庫県神戸市中央区波止場町1-1"),
                           place("999", "取得済み", "", "", "")})}}},
           {"search",
            {{"*", json::array({{{"link", kobe},
                                 {"title", "神戸テスト商事 公式"},
                                 {"snippet", "兵庫県神戸市中央区"}}})}}}}}});

    const auto job = run("collect", "マップ検索",
                         {{"keywords", {"商社"}},
                          {"areas", {"神戸市"}},
                          {"pages", 1},
                          {"ai", true},
                          {"profileId", ""}});

    EXPECT_EQ(job.status, "完了") << job.error;
    EXPECT_EQ(job.error, "");
    // All four listings count as total and processed, including the skipped one: 1 found + 2
    // merged + 1 already known = 4.
    EXPECT_EQ(job.total, 4);
    EXPECT_EQ(job.processed, 4);
    EXPECT_EQ(job.found, 1);
    EXPECT_EQ(job.merged, 2);
    EXPECT_FALSE(job.finished_at.empty());
    EXPECT_GT(job.cost_jpy, 0.0);

    // Only the listing without a site was searched; the one merged by telephone never was.
    EXPECT_EQ(fakes().requests("/search").size(), 1u);
    // Three seeded companies plus the one from listing 101; merged leads add no row.
    EXPECT_EQ(count("SELECT count(*) FROM companies"), 4);
    // One alias for each of the two merged leads.
    EXPECT_EQ(count("SELECT count(*) FROM lead_aliases"), 2);
    // The merged number was already there, so the list still holds one entry instead of the same
    // number twice.
    EXPECT_EQ(count("SELECT count(*) FROM companies WHERE id = ? AND json_array_length(phones) = 1",
                    by_phone),
              1);
    // What was spent on the merged lead is recorded against the company it was merged into.
    EXPECT_GE(count("SELECT count(*) FROM usage_records WHERE company_id = ?", by_site), 1);

    db::UnitOfWork reader(database_.pool(), db::UnitOfWork::Mode::kRead);
    SQLite::Statement q(reader.db(),
                        "SELECT id, source, url, analysis, call_memo, api_cost_jpy, emails FROM "
                        "companies WHERE lead_key = 'place:101'");
    // An assertion rather than an expectation, because the column reads below need a row.
    ASSERT_TRUE(q.executeStep());
    const std::string stored = q.getColumn(0).getString();
    EXPECT_EQ(q.getColumn(1).getString(), "マップ検索");
    EXPECT_EQ(q.getColumn(2).getString(), osaka);
    EXPECT_TRUE(json::parse(q.getColumn(3).getString()).contains("summary"));
    EXPECT_TRUE(json::parse(q.getColumn(4).getString()).contains("opening"));
    EXPECT_GT(q.getColumn(5).getDouble(), 0.0);
    EXPECT_EQ(json::parse(q.getColumn(6).getString()),
              json::array({"sales@osaka-test-shoji.co.jp"}));
    q.reset();

    // Each address read from a site keeps its page and the day of the reading; the merged
    // company keeps its earlier source beside the one the merged lead brought.
    const std::string today = now_str().substr(0, 10);
    // Flattens the sources into one line each and replaces a date of today by a fixed word, so the
    // lists can be compared exactly. Other dates stay as stored, which shows that the earlier
    // reading was not touched. The order is the one list_email_sources gives.
    const auto sources = [&](const std::string& company_id) {
        std::vector<std::string> rows;
        for (const auto& s :
             db::list_email_sources(reader.db(), database_.tenant_id(), company_id)) {
            rows.push_back(s.email + " " + s.page_url + " " +
                           (s.found_at.starts_with(today) ? "today" : s.found_at));
        }
        return rows;
    };
    EXPECT_EQ(sources(stored),
              std::vector<std::string>{"sales@osaka-test-shoji.co.jp " + osaka + " today"});
    EXPECT_EQ(sources(by_site),
              (std::vector<std::string>{
                  "old@kobe-test-shoji.co.jp https://kobe.example/contact 2025-04-01T10:00",
                  "info@kobe-test-shoji.co.jp " + kobe + " today"}));
    // One for the new company and two for the merged one; no other company gained a source.
    EXPECT_EQ(count("SELECT count(*) FROM email_sources"), 3);

    // The column name is quoted because TO is an SQL keyword. The draft is addressed to the mail
    // address read from the site, as the listing carried none.
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE company_id = ? AND channel = 'email' AND "
                    "status = '下書き' AND \"to\" = 'sales@osaka-test-shoji.co.jp' AND "
                    "profile_id = 'profile-1'",
                    stored),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE company_id = ? AND type = '収集' AND "
                    "detail = 'マップ検索「条件」で取得'",
                    stored),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE company_id = ? AND type = 'AI生成' AND "
                    "detail LIKE '企業分析・架電メモ・下書き1件を生成'",
                    stored),
              1);
    // The wildcard stands for the cost, which depends on what the run used; the count of one
    // company is checked literally.
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE detail LIKE 'ジョブ完了: マップ検索 / "
                    "条件（1社・約%円）'"),
              1);
    EXPECT_GE(
        count("SELECT count(*) FROM usage_records WHERE job_id = ? AND service = 'gemini_input'",
              job.id),
        1);
}

// A job that is run again keeps the cost of its earlier run, but the companies it stores must
// share only the cost of the present run.
TEST_F(PipelinesTest, RunAgainSharesOnlyWhatItSpentItself) {
    fakes().set_config(
        {{"serper",
          {{"places",
            {{"神戸市 商社",
              json::array({place("201", "一社目", "078-201-0000", "", "兵庫県神戸市"),
                           place("202", "二社目", "078-202-0000", "", "兵庫県神戸市")})}}},
           {"search", {{"*", json::array()}}}}}});
    db::Job job;
    {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        job = create_job(
            uow, database_.tenant_id(), database_.user_id(), "担当者", "collect", "マップ検索",
            "条件", read_job_params("マップ検索", {{"keywords", {"商社"}}, {"areas", {"神戸市"}}}));
        job.cost_jpy = 500.0;  // spent by a run the end of the process cut short
        // Stores the earlier cost in the row as well, so the row and the job in memory agree
        // before the run.
        db::update_job_progress(uow.db(), job);
        uow.commit();
    }
    {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // run_job works on this very object, so afterwards job.cost_jpy holds the old and the new
        // cost together, for example 500 + 3 = 503, of which 3 is this run's.
        run_job(uow, job, JobEnvironment{box_, base_});
    }
    const double spent = job.cost_jpy - 500.0;
    // Without this check a run that cost nothing would pass the comparison below as 0 against 0.
    ASSERT_GT(spent, 0.0);
    db::UnitOfWork reader(database_.pool(), db::UnitOfWork::Mode::kRead);
    SQLite::Statement q(reader.db(), "SELECT sum(api_cost_jpy) FROM companies");
    ASSERT_TRUE(q.executeStep());
    // The shares are added up as floating-point numbers, so the sum is compared within a tiny
    // tolerance.
    EXPECT_NEAR(q.getColumn(0).getDouble(), spent, 1e-9);
}

// A fatal model error must not cost the user the collection: the leads are still stored and the
// job still ends as completed, with the reason in its error text.
TEST_F(PipelinesTest, RejectedModelKeyStopsOnlyTheGeneration) {
    // The fake model accepts this key only, so the fixture's test-gemini-key is refused.
    fakes().set_config(
        {{"gemini", {{"api_key", "another-key"}}},
         {"serper",
          {{"places",
            {{"神戸市 商社",
              json::array(
                  {place("201", "株式会社神戸テスト商事", "078-123-9999",
                         fakes().site_url("enrich-kobe") + "/", "兵庫県神戸市中央区"),
                   place("202", "二社目", "078-000-0002",
                         fakes().site_url("enrich-kobe") + "/other", "兵庫県神戸市")})}}}}}});

    const auto job =
        run("collect", "マップ検索", {{"keywords", {"商社"}}, {"areas", {"神戸市"}}, {"ai", true}});

    EXPECT_EQ(job.status, "完了");
    // Only the start is compared; the rest is the model error's own text.
    EXPECT_TRUE(job.error.starts_with("AI生成を停止: ")) << job.error;
    EXPECT_EQ(job.found, 1);  // the second listing shares the first one's site
    EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
}

// check_stop runs before each lead, so with the budget already spent the job stops after fetching
// its listings and before handling the first one.
TEST_F(PipelinesTest, BudgetSpentStopsBeforeTheFirstLead) {
    {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // With stopAtLimit on, 15 yen spent against a limit of 10 meets the condition month cost
        // >= limit.
        uow.db().exec(R"(UPDATE tenants SET budget = '{"monthlyJpy": 10, "stopAtLimit": true}')");
        // The row belongs to no job: the budget is summed over the tenant's month, not over the
        // job that is running.
        SQLite::Statement q(uow.db(),
                            "INSERT INTO usage_records (id, tenant_id, job_id, company_id, at, "
                            "service, units, usd, jpy, detail) VALUES ('u1', ?, '', '', ?, "
                            "'serper', 1, 0.1, 15, '')");
        q.bind(1, database_.tenant_id());
        // Dated now so that it falls in the current month.
        q.bind(2, now_str());
        q.exec();
        uow.commit();
    }
    fakes().set_config({{"serper", {{"places", {{"*", 3}}}}}});

    const auto job = run("collect", "マップ検索", {{"keywords", {"商社"}}, {"areas", {"神戸市"}}});

    EXPECT_EQ(job.status, "停止");
    // check_stop sets this text just before it throws, and run_job keeps it because it does not
    // reload the job on JobStopped.
    EXPECT_EQ(job.error, "月間予算に達したため停止しました");
    EXPECT_EQ(job.total, 3);  // the listings were still fetched
    EXPECT_EQ(job.processed, 0);
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE detail LIKE 'ジョブ停止: %'"), 1);
}

// Both jobs fail by an exception inside run_job, which stores the exception's text as the job's
// error instead of passing it on.
TEST_F(PipelinesTest, FailuresEndTheJobWithTheirMessage) {
    // An unknown source can still be registered; it is refused only when the job runs.
    const auto unknown = run("collect", "不明", json::object());
    EXPECT_EQ(unknown.status, "失敗");
    EXPECT_EQ(unknown.error, "未対応の取得元です: 不明");
    EXPECT_FALSE(unknown.finished_at.empty());
    // A failed job is logged like any other. Nothing was found or spent, so the whole text can be
    // compared, with the cost given to one decimal.
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE detail = 'ジョブ失敗: 不明 / "
                    "条件（0社・約0.0円）'"),
              1);

    {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // With no profile left, job_profile returns nothing, even as a fallback.
        uow.db().exec("DELETE FROM service_profiles");
        uow.commit();
    }
    // The company does not exist either, yet the missing profile is the failure reported.
    const auto no_profile = run("generate", "AI生成", {{"companyIds", {"x"}}});
    EXPECT_EQ(no_profile.status, "失敗");
    EXPECT_EQ(no_profile.error, "提案内容（自社サービス）が登録されていません");
}

// Runs the sources other than the map search through the same job path, one after another on one
// database.
TEST_F(PipelinesTest, EverySourceGivesItsLeads) {
    {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // The fixture stores keys for the other two services only; this source needs its own.
        database_.add_key(uow, "nta", box_.encrypt("test-nta-id"));
        uow.commit();
    }
    // The change is dated today so that it lies within the seven days the case asks for. The web
    // search finds nothing, so no lead gains a site that way.
    fakes().set_config({{"nta",
                         {{"corporations", json::array({{{"corporateNumber", "5070001032626"},
                                                         {"name", "株式会社登記テスト"},
                                                         {"process", "01"},
                                                         {"kind", "301"},
                                                         {"prefectureCode", "28"},
                                                         {"changeDate", today_str()},
                                                         {"updateDate", today_str()}}})}}},
                        {"serper", {{"news", {{"*", 2}}}, {"search", {{"*", 0}}}}}});
    // A total or found of -1 means that the number is not checked. The news case uses it, as its
    // leads depend on what is read out of the articles.
    const struct {
        const char* source;
        json params;
        long long total;
        long long found;
    } cases[] = {
        {"CSV取込",
         {{"rows", json::array({{{"name", "CSVの会社"}, {"address", "神戸市"}, {"phone", "078-1"}},
                                {{"name", ""}, {"address", "名前なし"}}})},
          {"filename", "list.csv"}},
         1,
         1},
        {"国税庁API", {{"days", 7}, {"areaCode", "28"}, {"processCodes", {"01"}}}, 1, 1},
        {"ニュース", {{"areas", {"神戸市"}}, {"events", {"新工場"}}, {"period", "week"}}, -1, -1},
    };
    for (const auto& c : cases) {
        // Earlier cases leave their companies behind, so the leads of the cases must not match
        // each other.
        const auto job = run("collect", c.source, c.params);
        EXPECT_EQ(job.status, "完了") << c.source << ": " << job.error;
        if (c.total >= 0) {
            EXPECT_EQ(job.total, c.total) << c.source;
        }
        if (c.found >= 0) {
            EXPECT_EQ(job.found, c.found) << c.source;
        }
        // Holds for the news case too: however many leads it had, the job went through them all.
        EXPECT_EQ(job.processed, job.total) << c.source;
    }
    // The file name serves as the source detail, so a user can tell which list a company came
    // from.
    EXPECT_EQ(count("SELECT count(*) FROM companies WHERE source = 'CSV取込' AND source_detail = "
                    "'list.csv' AND name = 'CSVの会社'"),
              1);
    // The corporate number itself is the lead key. The pattern matches the label followed by a
    // bracketed date, as company_from_lead writes it.
    EXPECT_EQ(count("SELECT count(*) FROM companies WHERE lead_key = '5070001032626' AND "
                    "\"trigger\" LIKE '新規設立（%）'"),
              1);
    // The news job searched and asked the model to read the articles.
    EXPECT_GE(fakes().requests("/news").size(), 1u);
}

// Covers three selections in one job: a company with a site, an id that does not exist and a
// company without a site. One bad selection must not fail the others.
TEST_F(PipelinesTest, GenerationJobOverSelectedCompanies) {
    const auto with_site =
        company("大阪テスト商事", {"06-6123-4567"}, fakes().site_url("enrich-osaka") + "/");
    const auto without_site = company("サイトなし", {});
    // The numbered parameters let both rows use the same two bound values. The messages differ in
    // status, which decides whether a new generation may replace them.
    database_.exec(
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, body, status, "
        "profile_id, scheduled_at, sent_at, approved_by, error, unsubscribe_token) VALUES "
        "('old-draft', ?1, ?2, 'email', 'a@b.jp', 's', 'b', '下書き', '', '', '', '', '', 't1'), "
        "('sent', ?1, ?2, 'email', 'a@b.jp', 's', 'b', '送信済み', '', '', '', '', '', 't2')",
        database_.tenant_id(), with_site);
    // An earlier reading of the same page: reading it again moves the date, adds no second row.
    database_.exec(
        "INSERT INTO email_sources (id, tenant_id, company_id, email, page_url, found_at) "
        "VALUES ('earlier', ?, ?, 'sales@osaka-test-shoji.co.jp', ?, '2025-04-01T10:00')",
        database_.tenant_id(), with_site, fakes().site_url("enrich-osaka") + "/");

    const auto job =
        run("generate", "AI生成", {{"companyIds", {with_site, "no-such-company", without_site}}});

    EXPECT_EQ(job.status, "完了") << job.error;
    EXPECT_EQ(job.total, 3);
    EXPECT_EQ(job.processed, 3);
    // All three ids are processed, but the unknown one is not counted as found. The company
    // without a site is counted, although nothing is written for it.
    EXPECT_EQ(job.found, 2);
    // Scraped first (it had a URL but no excerpt), then written; the old draft is replaced, the
    // sent message stays.
    EXPECT_EQ(count("SELECT count(*) FROM companies WHERE id = ? AND site_excerpt != '' AND "
                    "analysis IS NOT NULL",
                    with_site),
              1);
    // Both ids are asked for and one is left, the sent message, since only drafts are replaced.
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE id IN ('old-draft', 'sent')"), 1);
    // The seeded row was dated 2025-04-01, so finding one with today's date shows that it was
    // updated in place; the total below rules out a second row.
    EXPECT_EQ(count("SELECT count(*) FROM email_sources WHERE company_id = ? AND found_at LIKE ?",
                    with_site, now_str().substr(0, 10) + "%"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM email_sources"), 1);
    // One draft after the run, although one existed before: the new one took its place instead of
    // being added to it.
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE company_id = ? AND status = '下書き'",
                    with_site),
              1);
    // With no site text there is nothing to write from, so the skip is recorded on the company
    // where the user can see why it has no analysis.
    EXPECT_EQ(count("SELECT count(*) FROM activities WHERE company_id = ? AND "
                    "detail = '公式サイトの内容が無いため生成をスキップ'",
                    without_site),
              1);
}

}  // namespace
}  // namespace kovanta
