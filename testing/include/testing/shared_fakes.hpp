#pragma once
// Test support: one kovanta-fakes child per test binary, serving the fixture sites of
// tests/fixtures/sites, started on first use and ended with the test process. Call from the test
// thread only (see fakes::FakesProcess).
#include "fakes/fakes_process.hpp"

namespace kovanta::testing {

// The shared child as it is: scripts and records of earlier tests may still be there.
fakes::FakesProcess& shared_fakes();

// The shared child with its scripts and records cleared, so call it once at the start of a test.
// Turns on the test switch KOVANTA_ALLOW_INTERNAL_SITES for the whole test process, as the fixture
// sites live on loopback; a test of the refusal turns it off (ScopedEnv) after this call.
fakes::FakesProcess& fresh_fakes();

}  // namespace kovanta::testing
