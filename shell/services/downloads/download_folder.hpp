#pragma once
// The user's download folder, looked up anew on every call (the user may move it while the
// program runs).
#include <filesystem>
#include <stdexcept>

namespace shell {

// Failure of a download; what() is the whole Japanese text for the page.
class DownloadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// XDG_DOWNLOAD_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else ~/Downloads;
// created when missing. Throws DownloadError "ダウンロードフォルダを取得できません: …" when the
// home folder is unknown or the folder cannot be created.
std::filesystem::path download_folder();

}  // namespace shell
