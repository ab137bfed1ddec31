/*
 * Tests how due schedules become jobs and how the worker picks and runs them, against a test
 * database. The schedule tests pass a fixed moment to enqueue_due_schedules and read the stored
 * rows back. The worker tests register jobs with chosen states and times and use a runner that
 * only records and finishes them. Some drive run_once() directly, while others start the real
 * thread and poll the database for its results.
 */
#include "app/jobs/worker.hpp"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "app/db/records/schedule.hpp"
#include "app/jobs/create_job.hpp"
#include "app/jobs/due_schedules.hpp"
#include "app/testing/jobs_database.hpp"

namespace kovanta {
namespace {

using namespace std::chrono;

// Wednesday 2026-12-16, 09:00 local: after a 07:00 run of that day and before a 21:00 one.
const LocalMoment kNine = local_days(year(2026) / month(12) / day(16)) + hours(9);

// Frequency and time keep the record's defaults, on which the expected next runs at 07:00 rely.
// Only next_run_at decides whether the schedule is due.
db::Schedule daily_places(testing::JobsDatabase& database, const std::string& name,
                          const std::string& next_run_at) {
    db::Schedule s;
    s.id = new_id();
    s.tenant_id = database.tenant_id();
    s.name = name;
    s.source = "マップ検索";
    s.params = {{"keywords", {"税理士"}}, {"areas", {"神戸市"}}, {"ai", false}};
    s.next_run_at = next_run_at;
    s.user_id = database.user_id();
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    db::insert_schedule(uow.db(), s);
    uow.commit();
    return s;
}

db::Schedule reread(testing::JobsDatabase& database, const db::Schedule& s) {
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kRead);
    return *db::find_schedule(uow.db(), database.tenant_id(), s.id);
}

// Nothing is committed here, so the rereads that follow also show that enqueue_due_schedules
// commits its own work.
int enqueue(testing::JobsDatabase& database, LocalMoment now) {
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    return enqueue_due_schedules(uow, now);
}

TEST(DueSchedules, MissedRunsCollapseIntoOneJob) {
    testing::JobsDatabase database;
    const auto due = daily_places(database, "朝の収集", "2026-12-14T07:00");  // missed for days
    const auto later = daily_places(database, "夜の収集", "2026-12-16T21:00");

    EXPECT_EQ(enqueue(database, kNine), 1);
    // The first call moved the due schedule to the next morning, so a minute later nothing is left
    // to enqueue.
    EXPECT_EQ(enqueue(database, kNine + minutes(1)), 0);

    // The next run is counted from the current moment, not from the missed stamp: 2026-12-14T07:00
    // jumps straight to 2026-12-17T07:00 without passing through the 15th and 16th.
    EXPECT_EQ(reread(database, due).next_run_at, "2026-12-17T07:00");
    EXPECT_EQ(reread(database, due).last_result, "ジョブを登録しました");
    EXPECT_EQ(reread(database, later).last_result, "");
    // The job's user column names the schedule, while the id of the user who owns it travels in
    // the parameters, checked below. The condition text sums up one keyword, one area and one
    // page.
    EXPECT_EQ(
        database.count("SELECT count(*) FROM jobs WHERE status = '待機中' AND "
                       "user = '定期実行（朝の収集）' AND condition = '税理士 × 1地域 × 1ページ'"),
        1);
    EXPECT_EQ(database.text("SELECT json_extract(params, '$.userId') FROM jobs"),
              database.user_id());
}

TEST(DueSchedules, ScheduleThatCannotRunSaysWhyAndWaitsForItsNextRun) {
    testing::JobsDatabase database(
        std::vector<std::string>{"gemini"});  // the Serper key was deleted
    const auto s = daily_places(database, "朝の収集", "2026-12-16T07:00");

    EXPECT_EQ(enqueue(database, kNine), 0);

    const auto after = reread(database, s);
    EXPECT_EQ(after.last_result,
              "実行できませんでした: Serper のAPIキーが未登録です（設定 → "
              "外部サービスで登録してください）");
    // A refused run still advances the schedule; otherwise it would stay due and log the same
    // failure on every pass.
    EXPECT_EQ(after.next_run_at, "2026-12-17T07:00");
    EXPECT_EQ(database.count("SELECT count(*) FROM jobs"), 0);
    EXPECT_EQ(database.count("SELECT count(*) FROM activities WHERE user = 'システム' AND detail "
                             "LIKE '定期実行「朝の収集」を実行できませんでした: Serper%'"),
              1);
}

TEST(DueSchedules, SuspendedTenantOnlyMovesOn) {
    testing::JobsDatabase database;
    const auto s = daily_places(database, "朝の収集", "2026-12-16T07:00");
    {
        db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
        uow.db().exec("UPDATE tenants SET suspended = 1");
        uow.commit();
    }
    EXPECT_EQ(enqueue(database, kNine), 0);
    EXPECT_EQ(reread(database, s).next_run_at, "2026-12-17T07:00");
    // Moving on without a job means that lifting the suspension does not release a run that fell
    // due during it.
    EXPECT_EQ(database.count("SELECT count(*) FROM jobs"), 0);
}

std::string register_job(testing::JobsDatabase& database, const std::string& condition,
                         const std::string& status = "待機中",
                         const std::string& registered_at = "2026-12-16T09:00") {
    db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
    auto job =
        create_job(uow, database.tenant_id(), database.user_id(), "担当", "collect", "マップ検索",
                   condition, read_job_params("マップ検索", nlohmann::json::object()));
    // The status and registration time are overwritten in the transaction that creates the job, so
    // a worker already running never sees the job in its initial state.
    SQLite::Statement q(uow.db(), "UPDATE jobs SET status = ?, started_at = ? WHERE id = ?");
    q.bind(1, status);
    q.bind(2, registered_at);
    q.bind(3, job.id);
    q.exec();
    uow.commit();
    return job.id;
}

// A runner that records the job and finishes it, as the real runner leaves it.
WorkerSteps recording(std::vector<std::string>& ran) {
    WorkerSteps steps;
    steps.run_job = [&ran](db::UnitOfWork& uow, db::Job& job) {
        // Recorded before the commit, so once a test sees the finished row in the database, the
        // entry is already in the list.
        ran.push_back(job.condition);
        SQLite::Statement q(uow.db(), "UPDATE jobs SET status = '完了' WHERE id = ?");
        q.bind(1, job.id);
        q.exec();
        uow.commit();
    };
    return steps;
}

TEST(Worker, OneWaitingJobPerPassOldestFirstStoppedOnesNever) {
    testing::JobsDatabase database;
    // Registered out of order on purpose: the later job goes in first, and the stopped one has the
    // earliest time of all. Picking by insertion order, or ignoring the status, would fail the
    // test.
    register_job(database, "second", "待機中", "2026-12-16T09:01");
    register_job(database, "stopped", "停止", "2026-12-16T08:00");
    register_job(database, "first", "待機中", "2026-12-16T09:00");
    std::vector<std::string> ran;
    Worker worker(database.pool(), milliseconds(10), recording(ran));

    worker.run_once();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    worker.run_once();
    // The third pass finds no waiting job and must leave the list unchanged.
    worker.run_once();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(database.count("SELECT count(*) FROM jobs WHERE status = '停止'"), 1);
}

TEST(Worker, StartPutsInterruptedJobsBackAndRunsThem) {
    testing::JobsDatabase database;
    // A job in the running state with no worker alive stands for one cut off when its process
    // ended.
    register_job(database, "interrupted", "実行中");
    std::vector<std::string> ran;
    {
        Worker worker(database.pool(), milliseconds(10), recording(ran));
        worker.start();
        EXPECT_TRUE(worker.running());
        // Polls for up to 500 × 10 ms, about five seconds, so a worker that never finishes the job
        // fails the test instead of hanging it.
        for (int i = 0;
             i < 500 && database.count("SELECT count(*) FROM jobs WHERE status = '完了'") == 0;
             ++i) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        worker.stop();
        // running() turns false as soon as the stop is requested, even if the thread is still
        // finishing its pass.
        EXPECT_FALSE(worker.running());
    }
    // Leaving the block destroyed the worker and joined its thread, so the list is read here
    // without a concurrent writer.
    EXPECT_EQ(ran, std::vector<std::string>{"interrupted"});
}

TEST(Worker, StartsAgainAfterStopAndRunsWhatWaits) {
    testing::JobsDatabase database;
    std::vector<std::string> ran;
    // Declared after the list its runner writes to, so the worker is destroyed, and its thread
    // joined, first.
    Worker worker(database.pool(), milliseconds(10), recording(ran));
    const auto finished = [&](int n) {
        for (int i = 0;
             i < 500 && database.count("SELECT count(*) FROM jobs WHERE status = '完了'") < n;
             ++i) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        return database.count("SELECT count(*) FROM jobs WHERE status = '完了'");
    };
    worker.start();
    // Registered while the thread is already running, so a later pass has to pick it up.
    register_job(database, "before");
    EXPECT_EQ(finished(1), 1);
    worker.stop();
    EXPECT_TRUE(worker.stopping());

    worker.start();  // joins the stopped thread without holding what that thread needs to end
    EXPECT_TRUE(worker.running());
    EXPECT_FALSE(worker.stopping());
    register_job(database, "after");
    EXPECT_EQ(finished(2), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
}

TEST(Worker, WithoutARunnerJobsWait) {
    testing::JobsDatabase database;
    register_job(database, "waits");
    Worker worker(database.pool(), milliseconds(10));
    worker.run_once();
    EXPECT_EQ(database.count("SELECT count(*) FROM jobs WHERE status = '待機中'"), 1);
}

}  // namespace
}  // namespace kovanta
