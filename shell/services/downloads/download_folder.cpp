/*
 * Reads the user-dirs file as plain text, expanding nothing but a leading $HOME, and falls back to
 * Downloads below the home folder. download_folder then creates the result and checks that it
 * really is a folder. Nothing is cached, and each failure leaves through fail() as a
 * DownloadError.
 */
#include "services/downloads/download_folder.hpp"

#include <fstream>
#include <optional>
#include <string>

#include "platform/environment.hpp"
#include "platform/folders.hpp"
#include "services/support/error_text.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& why) {
    throw DownloadError("ダウンロードフォルダを取得できません: " + why);
}

// The value of XDG_DOWNLOAD_DIR as xdg-user-dirs writes it: a quoted absolute path or a path
// starting with $HOME. The last assignment wins, as when the file is sourced by a shell.
std::optional<fs::path> configured_folder(const fs::path& home) {
    const auto config_home = platform::get_env("XDG_CONFIG_HOME");
    const fs::path config =
        config_home && !config_home->empty() ? fs::path(*config_home) : home / ".config";
    // A missing file needs no special case: the stream yields no lines and the result stays empty.
    std::ifstream in(config / "user-dirs.dirs");
    std::optional<fs::path> found;
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The size test rejects a line that is only the key, whose opening quote would otherwise
        // pass as the closing one and make the length below wrap around.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // Drops the six characters of "$HOME/", since joining a path that starts with "/"
            // would discard home. The min keeps a bare "$HOME" (five characters) from throwing.
            found = home / value.substr(std::min<std::size_t>(value.size(), 6));
        } else if (value.starts_with('/')) {
            found = fs::path(value);
        }
    }
    return found;
}

}  // namespace

fs::path download_folder() {
    const fs::path home = platform::home_folder();
    if (home.empty()) fail("ホームフォルダが分かりません");
    const fs::path folder = configured_folder(home).value_or(home / "Downloads");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) fail(describe_error(ec));
    if (!fs::is_directory(folder, ec)) fail("フォルダではありません: " + folder.string());
    return folder;
}

}  // namespace shell
