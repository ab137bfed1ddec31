#include "services/downloads/save_download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/downloads/file_name.hpp"
#include "services/support/error_text.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(int error) {
    throw DownloadError("ファイルを保存できません: " + describe_errno(error));
}

// The first free numbered name, created and opened for writing. O_EXCL also refuses an existing
// folder or link (even a dangling one), which is how "something is there" is decided.
int create_free_file(const fs::path& folder, const std::string& cleaned, fs::path& path) {
    for (unsigned long long n = 0;; ++n) {
        path = folder / numbered_file_name(cleaned, n);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail(errno);
    }
}

// 0 when every byte was written, else the errno of the failure.
int write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

fs::path save_download(const fs::path& folder, std::string_view file_name,
                       std::string_view contents) {
    fs::path path;
    const int fd = create_free_file(folder, clean_file_name(file_name), path);
    int error = write_all(fd, contents);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        fail(error);
    }
    return path;
}

}  // namespace shell
