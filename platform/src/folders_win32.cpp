#include <cstdlib>

#include "platform/folders.hpp"

namespace platform {

std::filesystem::path home_folder() {
    const wchar_t* value = _wgetenv(L"USERPROFILE");
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path local_app_data_fallback() { return home_folder() / "AppData" / "Local"; }

}  // namespace platform
