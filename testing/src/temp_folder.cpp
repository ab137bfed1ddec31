#include "testing/temp_folder.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "testing/files.hpp"

namespace kovanta::testing {

TempFolder::TempFolder() {
    // mkdtemp picks a name nobody holds and makes the folder in one step.
    std::string pattern = (std::filesystem::temp_directory_path() / "kovanta-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("TempFolder: cannot make " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test of an unwritable folder may leave the root without the owner's rights.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, std::string_view content) const {
    const auto file = path_ / name;
    write_file(file, content);
    return file;
}

}  // namespace kovanta::testing
