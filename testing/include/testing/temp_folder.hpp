#pragma once
// Test support: a fresh private folder (mode 0700) under the system's temporary folder, removed
// with everything in it when the object ends, even when a test took the owner's rights away.
// The constructor throws std::runtime_error when the folder cannot be made.
#include <filesystem>
#include <string>
#include <string_view>

namespace kovanta::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `content` as the whole file `name` (folders made as needed) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const;

  private:
    std::filesystem::path path_;
};

}  // namespace kovanta::testing
