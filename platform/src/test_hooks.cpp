#include "platform/test_hooks.hpp"

#include "platform/environment.hpp"

// Set for this one file by the build (KOVANTA_TEST_HOOKS); a build that forgets it has no hooks.
#ifndef KOVANTA_TEST_HOOKS
#define KOVANTA_TEST_HOOKS 0
#endif

namespace platform {

bool test_hooks_built() { return KOVANTA_TEST_HOOKS != 0; }

std::optional<std::string> test_hook(const std::string& variable) {
    if (!test_hooks_built()) return std::nullopt;
    auto value = get_env(variable);
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::vector<std::string> ignored_test_hooks() {
    std::vector<std::string> ignored;
    if (test_hooks_built()) return ignored;
    for (const auto& variable : kTestHookVariables) {
        if (const auto value = get_env(variable); value && !value->empty())
            ignored.push_back(variable);
    }
    return ignored;
}

}  // namespace platform
