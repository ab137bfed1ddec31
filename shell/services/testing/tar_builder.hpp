#pragma once
// Test support: gzip-compressed tar archives with exactly the entries a test asks for, including
// ones a well-behaved packer would never write (absolute paths, "..", links outside, devices).
#include <string>
#include <vector>

namespace shell::testing {

struct TarEntry {
    enum class Kind { kFile, kFolder, kSymlink, kHardlink, kDevice, kFifo };
    std::string path;
    std::string content;  // file contents, or the target of a link
    Kind kind = Kind::kFile;
    unsigned mode = 0755;
};

// The bytes of a .tar.gz holding `entries` in order.
std::string make_tar_gz(const std::vector<TarEntry>& entries);

}  // namespace shell::testing
