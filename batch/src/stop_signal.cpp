/*
 * Lets one thread cut short another's pause; the flag is set under the mutex so a sleeper about to
 * wait cannot miss it.
 */
#include "stop_signal.hpp"

#include <chrono>

namespace kovanta::batch {

void StopSignal::request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    woken_.notify_all();
}

void StopSignal::sleep(double seconds) {
    if (seconds <= 0) return;
    std::unique_lock lock(mutex_);
    woken_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [this] { return requested_.load(); });
}

}  // namespace kovanta::batch
