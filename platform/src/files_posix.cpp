#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.hpp"

namespace platform {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void write_all(int fd, std::string_view content, const std::string& name) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write " + name);
        content.remove_prefix(static_cast<size_t>(n));
    }
}

// The new name must survive a crash too, so the folder's entry is flushed as well.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // some file systems do not open folders; the file itself is on disk
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool create_private_file(const std::filesystem::path& path, std::string_view content) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) fail("mkostemp " + pattern);
    const std::string temp_name(temp.data());
    try {
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) fail("fchmod " + temp_name);
        write_all(fd, content, temp_name);
        if (::fsync(fd) != 0) fail("fsync " + temp_name);
    } catch (...) {
        ::close(fd);
        ::unlink(temp_name.c_str());
        throw;
    }
    ::close(fd);
    // link() fails when the name exists, unlike rename(): an existing file is never replaced.
    const int linked = ::link(temp_name.c_str(), path.c_str());
    const int link_error = errno;
    ::unlink(temp_name.c_str());
    if (linked != 0) {
        if (link_error == EEXIST) return false;
        errno = link_error;
        fail("link " + path.string());
    }
    sync_folder(folder);
    return true;
}

}  // namespace platform
