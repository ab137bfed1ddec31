/*
 * Takes the home folder from the environment and the program's location from GetModuleFileNameW,
 * with the current folder as the fallback for program_folder.
 */
#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/folders.hpp"

namespace platform {

std::filesystem::path home_folder() {
    const wchar_t* value = _wgetenv(L"USERPROFILE");
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path local_app_data_fallback() { return home_folder() / "AppData" / "Local"; }

std::filesystem::path program_file() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
        // A path that does not fit returns the buffer size itself. With 260 characters, a result
        // of 259 is complete, while 260 means cut short and leads to another try with 520.
        if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);  // the path was cut short
    }
}

std::filesystem::path program_folder() {
    try {
        return program_file().parent_path();
    } catch (const std::system_error&) {
        std::error_code ec;
        return std::filesystem::current_path(ec);
    }
}

}  // namespace platform
