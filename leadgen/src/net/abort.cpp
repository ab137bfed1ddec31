/*
 * Keeps one process-wide atomic flag that threads can set and read without locking.
 */
#include "leadgen/net/abort.hpp"

#include <atomic>

namespace leadgen {

namespace {

std::atomic<bool> aborted{false};

}  // namespace

void abort_outbound_calls() { aborted = true; }

bool outbound_calls_aborted() { return aborted; }

}  // namespace leadgen
