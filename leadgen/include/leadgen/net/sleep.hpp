#pragma once
// The one sleep that retry back-offs and the fixed pauses between outside calls go through, so
// tests can record planned waits instead of waiting.
#include <functional>

namespace leadgen {

using SleepFunction = std::function<void(double seconds)>;

// Hands `seconds` to the installed function, which by default sleeps the calling thread (not at
// all for zero or less). Safe from any thread.
void sleep_seconds(double seconds);

// Installs `fn` (an empty function restores the real sleep) and returns the previous one.
// Safe from any thread; a sleep already in progress finishes with the function it started with.
SleepFunction set_sleep_function(SleepFunction fn);

// Installs a sleep function for the lifetime of the object and restores the previous one after.
class ScopedSleepFunction {
  public:
    explicit ScopedSleepFunction(SleepFunction fn) : previous_(set_sleep_function(std::move(fn))) {}
    ~ScopedSleepFunction() { set_sleep_function(std::move(previous_)); }
    ScopedSleepFunction(const ScopedSleepFunction&) = delete;
    ScopedSleepFunction& operator=(const ScopedSleepFunction&) = delete;

  private:
    SleepFunction previous_;
};

}  // namespace leadgen
