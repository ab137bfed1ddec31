/*
 * Keeps one FakesProcess in a function-local static for the whole test binary. fresh_fakes() sets
 * the environment switch, fetches that same child and resets it.
 */
#include "testing/shared_fakes.hpp"

#include <filesystem>
#include <memory>

#include "platform/environment.hpp"

namespace kovanta::testing {

fakes::FakesProcess& shared_fakes() {
    static std::unique_ptr<fakes::FakesProcess> process;
    // If starting the child throws, the pointer stays null and the next call tries again.
    if (!process) {
        fakes::FakesOptions options;
        const std::filesystem::path sites =
            std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "fixtures" / "sites";
        // Without the fixture folder the option keeps its default.
        if (std::filesystem::is_directory(sites)) options.sites = sites;
        process = std::make_unique<fakes::FakesProcess>(options);
    }
    return *process;
}

fakes::FakesProcess& fresh_fakes() {
    platform::set_env("KOVANTA_ALLOW_INTERNAL_SITES", "1");
    auto& process = shared_fakes();
    process.reset();
    return process;
}

}  // namespace kovanta::testing
