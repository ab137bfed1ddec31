#pragma once
// The user's request to stop (Ctrl+C, or the scheduler ending the task). The run looks at it
// before each lead; once it is raised, the pauses between outside calls end at once, so the lead
// in progress finishes quickly and the results so far get written.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kovanta::batch {

class StopSignal {
  public:
    // Safe from any thread, any number of times.
    void request();
    bool requested() const { return requested_.load(); }

    // Waits `seconds`, or less when a stop is requested meanwhile. Safe from any thread.
    void sleep(double seconds);

  private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;  // guards nothing but the wait on `woken_`
    std::condition_variable woken_;
};

}  // namespace kovanta::batch
