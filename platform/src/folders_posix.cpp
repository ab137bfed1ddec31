/*
 * Takes the per-user folders from environment variables and the program's location from the
 * /proc/self/exe link.
 */
#include <cstdlib>
#include <system_error>

#include "platform/folders.hpp"

namespace platform {

namespace {
std::filesystem::path env_path(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

std::filesystem::path home_folder() { return env_path("HOME"); }

std::filesystem::path local_app_data_fallback() {
    if (auto xdg = env_path("XDG_DATA_HOME"); !xdg.empty()) return xdg;
    return home_folder() / ".local" / "share";
}

// This overload throws filesystem_error, which is a std::system_error.
std::filesystem::path program_file() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::filesystem::path program_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    // If this fails as well, the result is an empty path instead of an exception.
    return std::filesystem::current_path(ec);
}

}  // namespace platform
