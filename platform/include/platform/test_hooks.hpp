#pragma once
// Switches that only a test build obeys (CMake option KOVANTA_TEST_HOOKS, on in scripts/test; the
// program a user gets is built without it): the window's test script, and the update key and
// release server overrides. A build without the option reads none of them, set or not.
// Safe from any thread as long as nobody changes the environment concurrently.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The variables read through test_hook().
inline const std::vector<std::string> kTestHookVariables = {
    "KOVANTA_SHELL_TEST_SCRIPT", "KOVANTA_UPDATE_PUBLIC_KEY", "KOVANTA_RELEASE_URL"};

// True in a build made with KOVANTA_TEST_HOOKS.
bool test_hooks_built();

// The variable's value in a test build when it is set and not empty; nothing in any other build.
std::optional<std::string> test_hook(const std::string& variable);

// The kTestHookVariables set in this environment that this build ignores; empty in a test build.
std::vector<std::string> ignored_test_hooks();

}  // namespace platform
