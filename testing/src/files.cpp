/*
 * Reads and writes whole files through binary streams, which leave line endings as they are.
 */
#include "testing/files.hpp"

#include <fstream>
#include <sstream>

namespace kovanta::testing {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
    // A bare file name has no parent folder to make, and an empty path is not a folder name.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace kovanta::testing
