#pragma once
// Files that must never be seen half written or replaced.
#include <filesystem>
#include <string_view>

namespace platform {

// Writes `content` as a new file at `path` that only the current user may read or write (0600;
// on Windows an owner-only access list). The bytes reach the disk under a unique temporary name
// beside it before the file appears under its own name, so a crash leaves either nothing or the
// whole file. Never replaces an existing file: returns false and leaves it as it is when `path`
// exists already (another process may have created it meanwhile). Throws std::system_error when
// the file cannot be written.
bool create_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace platform
