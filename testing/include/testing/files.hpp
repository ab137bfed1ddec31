#pragma once
// Test support: whole files as bytes.
#include <filesystem>
#include <string>
#include <string_view>

namespace kovanta::testing {

// The bytes of `file`; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// Writes `bytes` as the whole of `file`, making its folders as needed.
void write_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kovanta::testing
