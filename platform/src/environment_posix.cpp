/*
 * Reads and sets environment variables and examines standard output through plain C library and
 * POSIX calls.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/environment.hpp"

namespace platform {

std::optional<std::string> get_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void set_env(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

// F_GETFD fails on a descriptor that is not open, so a closed standard output gives false.
bool has_stdout() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void use_utf8_console() {}

}  // namespace platform
