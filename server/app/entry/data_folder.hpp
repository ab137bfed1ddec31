#pragma once
// The server's data folder and the environment the entry fills before the settings are loaded.
// Call these before any other thread exists.
#include <filesystem>
#include <string>

namespace kovanta {

// LOCALAPPDATA (or the platform's local application data folder when that is unset or empty)
// followed by "Kovanta".
std::filesystem::path default_data_dir();

// The server secret: secret.key is created once with 48 random bytes in URL-safe Base64 and never
// rewritten; the content is returned without surrounding white space.
std::string ensure_secret_file(const std::filesystem::path& data_dir);

// "sqlite:///" and the absolute path with forward slashes.
std::string sqlite_url(const std::filesystem::path& database_file);

// A fresh access token when KOVANTA_LOCAL_TOKEN is absent or empty, then every other variable the
// server reads that is not present yet (an existing one keeps its value, even an empty one).
void fill_environment(const std::filesystem::path& data_dir, int port, const std::string& secret);

}  // namespace kovanta
