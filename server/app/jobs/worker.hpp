#pragma once
// The background worker: one thread that, every interval, turns due schedules into jobs, runs the
// oldest waiting job to its end, and then gives the send queue and the bounce check their turn.
// start() and stop() may be called from any thread; stop() does not wait for the pass to end, the
// destructor does. A job running when stop() is called sees stopping() and ends within moments,
// back to waiting.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/db/connection_pool.hpp"
#include "app/db/records/job.hpp"
#include "app/db/unit_of_work.hpp"

namespace kovanta {

struct WorkerSteps {
    // Runs one job to its end: leaves it finished, stopped or failed, committed. Without it waiting
    // jobs stay waiting.
    std::function<void(db::UnitOfWork&, db::Job&)> run_job;
    std::function<void(db::UnitOfWork&)> send_queue;
    std::function<void(db::UnitOfWork&)> bounce_check;
};

class Worker {
  public:
    Worker(db::ConnectionPool& pool, std::chrono::milliseconds interval, WorkerSteps steps = {});
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    // Puts jobs left running by an ended process back to waiting, then starts the thread. Does
    // nothing when the thread is alive.
    void start();
    void stop();
    bool running() const;

    // One pass, on the calling thread. An error ends the pass and is passed on.
    void run_once();

    void set_steps(WorkerSteps steps);

    // True from stop() until the next start(); jobs read it between their network steps.
    const std::atomic<bool>& stopping() const { return stopping_; }

  private:
    void loop();

    db::ConnectionPool& pool_;
    std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;  // guards steps_, stop_requested_ and thread_
    WorkerSteps steps_;
    std::condition_variable wake_;
    bool stop_requested_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// Sets every running job of every tenant back to waiting and commits; returns how many.
int requeue_running_jobs(db::ConnectionPool& pool);

}  // namespace kovanta
