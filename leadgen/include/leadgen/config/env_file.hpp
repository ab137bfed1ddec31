#pragma once
// Environment files: lines of NAME=value, as commonly written next to a program (".env").
// Understood: blank lines, "#" comments, an optional "export " prefix, values in single quotes
// (taken literally), in double quotes (\n, \t, \r, \", \\ escapes; may span lines) or bare (up to
// a " #" comment, trailing blanks dropped). ${VAR} references are not expanded.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leadgen {

struct EnvFile {
    std::vector<std::pair<std::string, std::string>> entries;  // in file order
    std::vector<std::size_t> bad_lines;                        // 1-based lines that were skipped
};

EnvFile parse_env_file(std::string_view text);

// The parsed file, or nullopt when it does not exist. Skipped lines are logged (never values).
std::optional<EnvFile> read_env_file(const std::filesystem::path& path);

// ".env" in the program's folder or the nearest folder above it that has one.
std::optional<std::filesystem::path> find_env_file();

}  // namespace leadgen
