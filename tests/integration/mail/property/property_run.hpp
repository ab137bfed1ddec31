#pragma once
// One seeded outreach property run: `ops` operations drawn from outreach_ops() by weight, each
// followed by the model's checks against what the SMTP server captured and what is stored. The
// run stops at the first finding and reports the seed, the op index and the last operations, so
// KOVANTA_PROPERTY_SEED / KOVANTA_PROPERTY_OPS replay it exactly.
#include <cstdint>
#include <ostream>
#include <string>

namespace itest::property {

struct RunFigures {
    long long operations = 0;
    long long captured = 0;
    long long checks = 0;
    long long kills = 0;  // sends cut off by SIGKILL
    double seconds = 0;
    std::string failure;  // empty when every check held
};

RunFigures run_outreach_property(std::uint64_t seed, long long ops, std::ostream& progress);

}  // namespace itest::property
