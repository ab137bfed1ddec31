/*
 * Ties a folder's life to an object: the constructor picks a random name and creates it, the
 * destructor deletes it. The helpers for writing and reading work in binary, so contents come back
 * byte for byte.
 */
#pragma once
// Test helper: a fresh folder under the system's temporary folder, removed with its contents.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace shell::testing {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device random;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("kovanta-shell-test-" + std::to_string(random()) + std::to_string(random()));
            // False means that a folder of this name exists, so another name is tried; other
            // failures throw and end the loop.
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // A test may have taken away rights on the folder, and without them its contents could not
        // be removed. Errors are swallowed because a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time, or while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `content` as the whole file `name` (folders made as needed) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // A file that cannot be opened reads as an empty string, just like an empty file.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace shell::testing
