/*
 * Sleeps through a replaceable function, so that tests can record waits instead of spending them.
 * One mutex guards the installed function, which is shared by the whole process.
 */
#include "leadgen/net/sleep.hpp"

#include <chrono>
#include <mutex>
#include <thread>

namespace leadgen {
namespace {

void real_sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::mutex& sleep_mutex() {
    static std::mutex mutex;
    return mutex;
}

SleepFunction& installed() {
    static SleepFunction fn = real_sleep;  // guarded by sleep_mutex()
    return fn;
}

}  // namespace

void sleep_seconds(double seconds) {
    // Runs a copy outside the lock, so a long sleep does not block other threads or
    // set_sleep_function.
    SleepFunction fn;
    {
        std::lock_guard lock(sleep_mutex());
        fn = installed();
    }
    fn(seconds);
}

// Returns the previous function so that the caller can put it back; an empty one restores the real
// sleep.
SleepFunction set_sleep_function(SleepFunction fn) {
    std::lock_guard lock(sleep_mutex());
    SleepFunction previous = std::move(installed());
    installed() = fn ? std::move(fn) : SleepFunction(real_sleep);
    return previous;
}

}  // namespace leadgen
