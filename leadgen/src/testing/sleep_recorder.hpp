#pragma once
// Test support: records every wait handed to sleep_seconds() while it lives; nothing really sleeps.
#include <vector>

#include "leadgen/net/sleep.hpp"

namespace leadgen::testing {

class SleepRecorder {
  public:
    SleepRecorder() : scope_([this](double seconds) { waits_.push_back(seconds); }) {}
    const std::vector<double>& waits() const { return waits_; }

  private:
    std::vector<double> waits_;
    ScopedSleepFunction scope_;
};

}  // namespace leadgen::testing
