#pragma once
// Test helper: one kovanta-fakes child per test binary, started on first use and reset before
// each test that asks for it; plus a recorder for the waits that go through sleep_seconds().
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fakes_process.hpp"
#include "leadgen/net/sleep.hpp"

namespace leadgen::testing {

// The shared child, serving the fixture sites of tests/fixtures/sites. Scripts and records are
// cleared on every call, so call it once at the start of a test. Turns on the test switch
// KOVANTA_ALLOW_INTERNAL_SITES for the whole test process, as the fixture sites live on loopback;
// a test of the refusal turns it off (testing::ScopedEnv) after this call.
inline fakes::FakesProcess& fresh_fakes() {
    setenv("KOVANTA_ALLOW_INTERNAL_SITES", "1", 1);
    static std::unique_ptr<fakes::FakesProcess> process;
    if (!process) {
        fakes::FakesOptions options;
        const std::filesystem::path sites =
            std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "fixtures" / "sites";
        if (std::filesystem::is_directory(sites)) options.sites = sites;
        process = std::make_unique<fakes::FakesProcess>(options);
    }
    process->reset();
    return *process;
}

// Records every wait handed to sleep_seconds() while it lives; nothing really sleeps.
class SleepRecorder {
  public:
    SleepRecorder() : scope_([this](double seconds) { waits_.push_back(seconds); }) {}
    const std::vector<double>& waits() const { return waits_; }

  private:
    std::vector<double> waits_;
    ScopedSleepFunction scope_;
};

}  // namespace leadgen::testing
