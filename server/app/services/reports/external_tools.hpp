#pragma once
// Test support: runs the independent readers (python3 with openpyxl, poppler's tools) on report
// files and returns what they print.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kovanta::reports::testing {

// Standard output of a shell command; throws when it cannot start or exits with an error.
inline std::string run_command(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0) throw std::runtime_error(command + " failed with " + std::to_string(status));
    return out;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace kovanta::reports::testing
