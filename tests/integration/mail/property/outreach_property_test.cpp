// The outreach rules hold under long random use: drafts, approvals, edits and cancellations,
// every kind of stop, bounces, rule and clock changes, restarts and a worker killed mid-send,
// against the real send pass and a real SMTP server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "property/property_run.hpp"

namespace itest::property {
namespace {

constexpr std::uint64_t kDefaultSeed = 20261216;
constexpr long long kDefaultOps = 10'000;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::stoull(text) : fallback;
}

RunFigures expect_clean(std::uint64_t seed, long long ops) {
    std::cout << "seed " << seed << ", " << ops << " ops" << std::endl;
    const auto figures = run_outreach_property(seed, ops, std::cout);
    std::cout << "operations " << figures.operations << ", messages captured " << figures.captured
              << ", sends cut off " << figures.kills << ", passes held by the breaker "
              << figures.held_passes << ", invariant checks " << figures.checks << ", wall time "
              << figures.seconds << " s" << std::endl;
    EXPECT_TRUE(figures.failure.empty()) << figures.failure;
    EXPECT_EQ(figures.operations, ops) << "seed " << seed;
    return figures;
}

TEST(OutreachProperty, RandomOperationsKeepEveryOutreachRule) {
    const auto ops = static_cast<long long>(env_number("KOVANTA_PROPERTY_OPS", kDefaultOps));
    const auto figures = expect_clean(env_number("KOVANTA_PROPERTY_SEED", kDefaultSeed), ops);
    // A run that sends next to nothing proves nothing (seeds send 2.4–3 % of their ops); a kill
    // comes every thousand ops or so.
    EXPECT_GT(figures.captured, ops / 50);
    EXPECT_GT(figures.kills, ops / 5000);
}

// Seeds that once found a fault, each replayed up to the op that showed it. The op table and
// its weights decide what a seed does: change them and these replay other runs, still useful.
TEST(OutreachProperty, SeedsThatFoundAFaultStayClean) {
    const struct {
        std::uint64_t seed;
        long long ops;
        const char* found;
    } cases[] = {
        {7, 1214, "a bounce gave the place of a sent mail to another under perHour"},
        {2, 1465, "a bounce gave the place of a sent mail to another under perDay"},
        {4, 8052, "a send cut off by SIGKILL, then stopped by a new entry, did not end 失敗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        expect_clean(c.seed, c.ops);
    }
}

}  // namespace
}  // namespace itest::property
