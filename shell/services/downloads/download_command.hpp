#pragma once
// The bridge command `save_download` {fileName: text, contents: [0..255, …]} → the saved path.
#include <cstddef>
#include <filesystem>
#include <functional>

#include "bridge/command.hpp"
#include "services/downloads/save_download.hpp"

namespace shell {

using FolderLookup = std::function<std::filesystem::path()>;

// `folder` is asked on every call (download_folder in the program, a scratch folder in tests).
// Arguments of the wrong shape, a byte outside 0..255 or more than `max_bytes` are refused with
// "ファイルを保存できません: " and a description; nothing is written then.
Command save_download_command(FolderLookup folder, std::size_t max_bytes = kMaxDownloadBytes);

}  // namespace shell
