#pragma once
// One seeded outreach property run: `ops` operations drawn from outreach_ops() by weight, each
// followed by the model's checks against what the SMTP server captured and what is stored. The
// run stops at the first finding and reports the seed, the op index and the last operations, so
// KOVANTA_PROPERTY_SEED / KOVANTA_PROPERTY_OPS replay it: the same operations on the same
// simulated clock. One thing is not replayed: an approval without a time is stamped with the wall
// clock's minute, so mails approved that way leave in an order that can differ where a replay
// crosses a minute boundary elsewhere than the first run.
#include <cstdint>
#include <ostream>
#include <string>

namespace itest::property {

struct RunFigures {
    long long operations = 0;
    long long captured = 0;
    long long checks = 0;
    long long kills = 0;        // sends cut off by SIGKILL
    long long held_passes = 0;  // send passes while the circuit breaker held sending
    double seconds = 0;
    std::string failure;  // empty when every check held
};

RunFigures run_outreach_property(std::uint64_t seed, long long ops, std::ostream& progress);

}  // namespace itest::property
