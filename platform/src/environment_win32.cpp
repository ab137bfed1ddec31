/*
 * Lets callers keep UTF-8 strings while the environment is read and written through the
 * wide-character functions: text is widened on the way in and narrowed on the way out.
 */
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/environment.hpp"

namespace platform {

namespace {
std::wstring widen(const std::string& text) {
    // The first call has no buffer and only returns the length needed. The size is passed
    // explicitly, so no terminator is counted; empty text gives 0 and an empty result.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                          nullptr, nullptr);
    return text;
}
}  // namespace

std::optional<std::string> get_env(const std::string& name) {
    const wchar_t* value = ::_wgetenv(widen(name).c_str());
    if (!value) return std::nullopt;
    return narrow(value);
}

// An empty value removes the variable, as _wputenv_s defines it, so get_env then returns nullopt.
void set_env(const std::string& name, const std::string& value) {
    ::_wputenv_s(widen(name).c_str(), widen(value).c_str());
}

bool has_stdout() {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A null handle means the process has no standard output; INVALID_HANDLE_VALUE means the query
    // failed.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool stdout_is_terminal() { return ::_isatty(_fileno(stdout)) != 0; }

void use_utf8_console() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
