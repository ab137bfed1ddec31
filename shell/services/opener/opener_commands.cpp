/*
 * Provides two bridge commands that check the page's request and then hand it to an Opener.
 * open_external passes on an address whose scheme is on a short list. reveal_file resolves the
 * path and the download folder to their real locations, compares them, and shows the file or else
 * opens its folder. Refused arguments and the expected exceptions become failure replies with a
 * Japanese text, and the opener is called only after every check has passed.
 */
#include "services/opener/opener_commands.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "services/downloads/download_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

const std::string kOpenFailed = "外部のアドレスを開けません: ";
const std::string kRevealFailed = "ファイルを表示できません: ";
constexpr std::size_t kMaxAddressLength = 32 * 1024;

bool has_allowed_scheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // Taking unsigned char matters: tolower is undefined for negative values, which bytes above
    // 127 would be where char is signed.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Tests single bytes. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so Japanese
// text passes.
bool has_control_character(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

CommandReply open_external(Opener& opener, const nlohmann::json& args) {
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
        return CommandReply::failure(kOpenFailed + "アドレスが文字列ではありません");
    const std::string url = args["url"].get<std::string>();
    if (!has_allowed_scheme(url))
        return CommandReply::failure(kOpenFailed +
                                     "http, https, mailto, tel 以外のアドレスは開けません");
    // The length is counted in bytes: 32768 are accepted, 32769 are not.
    if (has_control_character(url) || url.size() > kMaxAddressLength)
        return CommandReply::failure(kOpenFailed + "アドレスの形式が正しくありません");
    try {
        opener.open_uri(url);
    } catch (const OpenerError& e) {
        return CommandReply::failure(kOpenFailed + e.what());
    }
    return CommandReply::success();
}

// The file URI of an absolute path, escaped as URIs need; empty when GLib refuses it.
std::string file_uri(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) return {};
    std::string text(uri);
    g_free(uri);
    return text;
}

// Both paths resolved (links followed), so a link inside the folder that points outside it does
// not count as inside.
bool lies_inside(const fs::path& file, const fs::path& folder) {
    // Works on the text of the paths alone, hence the need for resolved input. For the folder /d,
    // /d/a/b.csv gives "a/b.csv" and counts; /d2/x gives "../d2/x" and /d itself gives ".", which
    // do not.
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

CommandReply reveal_file(Opener& opener, const FolderLookup& folder, const nlohmann::json& args) {
    if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
        return CommandReply::failure(kRevealFailed + "パスが文字列ではありません");
    const std::string path = args["path"].get<std::string>();
    fs::path downloads;
    try {
        // The folder may itself be reached through a link, so it is resolved like the file;
        // otherwise files inside it would not match.
        downloads = fs::canonical(folder());
    } catch (const DownloadError& e) {
        return CommandReply::failure(e.what());
    } catch (const fs::filesystem_error&) {
        return CommandReply::failure(kRevealFailed + "ダウンロードフォルダが見つかりません");
    }
    const std::string not_inside =
        kRevealFailed + "ダウンロードフォルダの中のファイルではありません";
    // A relative path would be resolved against the process's working directory, which means
    // nothing to the page.
    if (path.empty() || path[0] != '/') return CommandReply::failure(not_inside);
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec) return CommandReply::failure(kRevealFailed + "ファイルが見つかりません");
    if (!lies_inside(file, downloads)) return CommandReply::failure(not_inside);
    if (!fs::is_regular_file(file, ec))
        return CommandReply::failure(kRevealFailed + "ファイルではありません");
    try {
        // Falls back to opening the containing folder when no file manager answered. That may be a
        // subfolder of the downloads.
        if (!opener.show_item(file_uri(file))) opener.open_uri(file_uri(file.parent_path()));
    } catch (const OpenerError& e) {
        return CommandReply::failure(kRevealFailed + e.what());
    }
    return CommandReply::success();
}

}  // namespace

// The handler holds its own shared reference, so the opener lives at least as long as the command.
Command open_external_command(std::shared_ptr<Opener> opener) {
    return {"open_external", [opener](const nlohmann::json& args, const EventSink&) {
                return open_external(*opener, args);
            }};
}

// The folder lookup is stored, not its result, so each call sees the current download folder.
Command reveal_file_command(std::shared_ptr<Opener> opener, FolderLookup folder) {
    return {"reveal_file",
            [opener, folder = std::move(folder)](const nlohmann::json& args, const EventSink&) {
                return reveal_file(*opener, folder, args);
            }};
}

}  // namespace shell
