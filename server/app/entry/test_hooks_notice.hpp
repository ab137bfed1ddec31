#pragma once

namespace kovanta {

// In a build without test hooks, writes one warning naming every test-only variable that is set
// and therefore ignored (platform/test_hooks.hpp, plain http service addresses), so that a stray
// setting shows in server.log instead of silently doing nothing. Nothing otherwise.
void log_ignored_test_hooks();

}  // namespace kovanta
