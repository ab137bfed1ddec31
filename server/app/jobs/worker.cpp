/*
 * Runs background work in passes on one thread. Each pass enqueues due schedules, runs at most one
 * waiting job, then calls the send queue and bounce check steps, each stage in its own write unit
 * of work. The mutex guards the steps, the stop flag and the thread handle, and is released while
 * a pass runs so that stop() and set_steps() need not wait for it.
 */
#include "app/jobs/worker.hpp"

#include <SQLiteCpp/Statement.h>
#include <spdlog/spdlog.h>

#include "app/jobs/due_schedules.hpp"
#include "platform/threads.hpp"

namespace kovanta {

namespace {

// The waiting job registered first, of any tenant.
std::optional<db::Job> next_waiting_job(db::UnitOfWork& uow) {
    SQLite::Statement q(uow.db(),
                        "SELECT tenant_id, id FROM jobs WHERE status = '待機中' "
                        "ORDER BY started_at, id LIMIT 1");
    if (!q.executeStep()) return std::nullopt;
    const std::string tenant_id = q.getColumn(0).getString();
    const std::string id = q.getColumn(1).getString();
    // The ids are copied out before the reset, which ends this query before find_job runs its own
    // on the same connection.
    q.reset();
    return db::find_job(uow.db(), tenant_id, id);
}

}  // namespace

int requeue_running_jobs(db::ConnectionPool& pool) {
    db::UnitOfWork uow(pool, db::UnitOfWork::Mode::kWrite);
    const int count = uow.db().exec("UPDATE jobs SET status = '待機中' WHERE status = '実行中'");
    uow.commit();
    return count;
}

Worker::Worker(db::ConnectionPool& pool, std::chrono::milliseconds interval, WorkerSteps steps)
    : pool_(pool), interval_(interval), steps_(std::move(steps)) {}

Worker::~Worker() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void Worker::set_steps(WorkerSteps steps) {
    std::lock_guard lock(mutex_);
    steps_ = std::move(steps);
}

void Worker::start() {
    std::thread previous;
    {
        std::lock_guard lock(mutex_);
        if (thread_.joinable() && !stop_requested_) return;
        previous = std::move(thread_);
    }
    // A stopped thread ends after its pass; it needs the mutex to see that, so it is joined
    // without holding it.
    if (previous.joinable()) previous.join();
    // The lock was released for the join, so the state has to be checked again before a thread is
    // created.
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;  // another start() came first
    // Done while no worker thread exists here; once the loop runs, this update would also put its
    // current job back to waiting.
    requeue_running_jobs(pool_);
    stop_requested_ = false;
    stopping_ = false;
    thread_ = std::thread([this] { loop(); });
    spdlog::info("ワーカーを開始しました");
}

void Worker::stop() {
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the loop cannot test the flag, miss the notification and
        // then sleep a full interval.
        stop_requested_ = true;
    }
    wake_.notify_all();
}

bool Worker::running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable() && !stop_requested_;
}

void Worker::run_once() {
    WorkerSteps steps;
    {
        std::lock_guard lock(mutex_);
        // The steps are copied so that a long job does not hold the mutex; set_steps() takes
        // effect from the next pass.
        steps = steps_;
    }
    {
        db::UnitOfWork uow(pool_, db::UnitOfWork::Mode::kWrite);
        enqueue_due_schedules(uow);
    }
    if (steps.run_job) {
        db::UnitOfWork uow(pool_, db::UnitOfWork::Mode::kWrite);
        if (auto job = next_waiting_job(uow)) steps.run_job(uow, *job);
    }
    if (steps.send_queue) {
        db::UnitOfWork uow(pool_, db::UnitOfWork::Mode::kWrite);
        steps.send_queue(uow);
    }
    if (steps.bounce_check) {
        db::UnitOfWork uow(pool_, db::UnitOfWork::Mode::kWrite);
        steps.bounce_check(uow);
    }
}

void Worker::loop() {
    platform::set_current_thread_name("kovanta-worker");
    std::unique_lock lock(mutex_);
    while (!stop_requested_) {
        lock.unlock();
        try {
            run_once();
        } catch (const std::exception& e) {
            spdlog::error("ワーカーでエラー: {}", e.what());
        }
        lock.lock();
        // Wakes after the interval or as soon as a stop is requested; the predicate absorbs
        // spurious wake-ups.
        wake_.wait_for(lock, interval_, [this] { return stop_requested_; });
    }
}

}  // namespace kovanta
