#pragma once
// Test support: a loopback port that nothing listened on a moment ago, for a server under test to
// bind or for a connection that must be refused. POSIX only.

namespace kovanta::testing {

int free_port();

}  // namespace kovanta::testing
