#include "services/updates/update_install.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "services/support/error_text.hpp"
#include "services/updates/minisign.hpp"
#include "services/updates/program_swap.hpp"
#include "services/updates/release_identity.hpp"
#include "services/updates/update_check.hpp"
#include "services/updates/update_error.hpp"
#include "services/updates/update_unpack.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void folder_not_writable(int error) {
    throw UpdateError("プログラムのフォルダに書き込めません: " + describe_errno(error));
}

constexpr std::string_view kDownloadPrefix = ".kovanta-update-";
constexpr std::string_view kStagingPrefix = ".kovanta-staging-";

// Scratch files of an earlier installation that did not get to clean up (the program was killed).
void remove_leftovers(const fs::path& program) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(program, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kDownloadPrefix) || name.starts_with(kStagingPrefix))
            fs::remove_all(entry.path(), ec);
    }
}

// The download and the staging folder, hidden in the program folder and removed on every way out
// (after a successful swap the staging folder holds the old files).
class ScratchSpace {
  public:
    explicit ScratchSpace(const fs::path& program) {
        remove_leftovers(program);
        std::string file = (program / (std::string(kDownloadPrefix) + "XXXXXX")).string();
        const int fd = ::mkstemp(file.data());
        if (fd < 0) folder_not_writable(errno);
        ::close(fd);
        download_ = file;
        std::string folder = (program / (std::string(kStagingPrefix) + "XXXXXX")).string();
        if (::mkdtemp(folder.data()) == nullptr) folder_not_writable(errno);
        staging_ = folder;
    }
    ~ScratchSpace() {
        std::error_code ignored;
        fs::remove(download_, ignored);
        if (!staging_.empty()) fs::remove_all(staging_, ignored);
    }
    ScratchSpace(const ScratchSpace&) = delete;
    ScratchSpace& operator=(const ScratchSpace&) = delete;

    const fs::path& download() const { return download_; }
    const fs::path& staging() const { return staging_; }

  private:
    fs::path download_;
    fs::path staging_;
};

// The programs that get started must be files of their own: a link would start whatever it
// points at. Only the shell itself is required.
void check_programs(const fs::path& staging) {
    const std::string bad = "更新ファイルの中身が正しくありません: ";
    for (const char* name : {"kovanta", "kovanta-server", "kovanta-batch"}) {
        std::error_code ec;
        const auto status = fs::symlink_status(staging / name, ec);
        if (fs::is_regular_file(status)) continue;
        if (!fs::exists(status)) {
            if (name == std::string_view("kovanta"))
                throw UpdateError(bad + "プログラム本体がありません");
            continue;
        }
        throw UpdateError(bad + "プログラムが通常のファイルではありません（" + name + "）");
    }
}

}  // namespace

void install_update(const UpdateSettings& settings, const std::string& version,
                    const DownloadProgress& report, const std::function<void()>& downloaded) {
    const MinisignKey key = parse_public_key(settings.public_key);
    const auto offer = check_for_update(settings);
    if (!offer) throw UpdateError("提供されている更新がありません");
    if (offer->version != version) {
        throw UpdateError("提供されている更新が変わりました（" + offer->version +
                          "）。もう一度お試しください");
    }
    recover_interrupted_swap(settings.program_folder);  // before its staging folder is cleared
    const ScratchSpace scratch(settings.program_folder);
    download_release_file(offer->url, scratch.download(), settings.download, report,
                          settings.plain_http_allowed);
    if (downloaded) downloaded();
    const std::string signed_comment =
        verify_file_signature(key, offer->signature, scratch.download());
    check_release_identity(signed_comment, release_os(), release_arch(), settings.current_version,
                           offer->version);
    unpack_update(scratch.download(), scratch.staging(), settings.unpack);
    check_programs(scratch.staging());
    swap_in_update(scratch.staging(), settings.program_folder);
}

}  // namespace shell
