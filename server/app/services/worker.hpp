#pragma once
// The background worker. Until job execution lands it only records whether it was started.
// start() and stop() may be called from any thread; stop() does not wait for a pass to end.
#include <atomic>

namespace kovanta {

class Worker {
public:
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool running() const { return running_; }

private:
    std::atomic<bool> running_{false};
};

}  // namespace kovanta
