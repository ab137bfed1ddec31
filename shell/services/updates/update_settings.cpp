/*
 * Gathers what an update check needs into one UpdateSettings: the caller's version, the release
 * server, the key and the program folder. Server and key go through setting(), where a test hook's
 * value wins over the built-in one. update_check_url() then joins the result with the OS and
 * processor names fixed at compile time.
 */
#include "services/updates/update_settings.hpp"

#include "platform/folders.hpp"
#include "platform/test_hooks.hpp"

namespace shell {
namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#else
constexpr const char* kArch = "unknown";
#endif

std::string setting(const char* variable, const char* built_in) {
    return platform::test_hook(variable).value_or(built_in);
}

}  // namespace

std::string_view release_os() { return "linux"; }

std::string_view release_arch() { return kArch; }

UpdateSettings update_settings_from_environment(const std::string& version) {
    UpdateSettings settings;
    settings.current_version = version;
    // Trailing slashes are stripped next because update_check_url() adds its own: "base//" becomes
    // "base/api/updates/linux/x86_64/1.2.3".
    settings.release_url = setting("KOVANTA_RELEASE_URL", KOVANTA_BUILT_IN_RELEASE_URL);
    while (settings.release_url.ends_with('/')) settings.release_url.pop_back();
    settings.plain_http_allowed = platform::test_hooks_built();
    settings.public_key = setting("KOVANTA_UPDATE_PUBLIC_KEY", KOVANTA_BUILT_IN_UPDATE_KEY);
    // Taken once: after an update has swapped the files, /proc/self/exe names the old program's
    // removed copy, not the folder the new version lives in.
    static const std::filesystem::path program_folder = platform::program_folder();
    // Copied from the static, so later calls repeat the folder found by the first.
    settings.program_folder = program_folder;
    return settings;
}

std::string update_check_url(const UpdateSettings& settings) {
    return settings.release_url + "/api/updates/" + std::string(release_os()) + "/" +
           std::string(release_arch()) + "/" + settings.current_version;
}

}  // namespace shell
