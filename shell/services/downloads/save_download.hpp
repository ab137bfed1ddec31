#pragma once
// Saving the bytes of an export into the download folder without a save dialog.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "services/downloads/download_folder.hpp"

namespace shell {

// Largest file the page may save (the bytes travel as a JSON array of numbers).
inline constexpr std::size_t kMaxDownloadBytes = std::size_t{512} << 20;

// Writes `contents` into `folder` under clean_file_name(file_name), numbered (" (1)", " (2)", …)
// past every name that something (a file, a folder, a link) already holds. The file is created
// exclusively, so two saves of one name running at once get two files and never overwrite one
// another. Returns the written file's path. Throws DownloadError "ファイルを保存できません: …"
// when the file cannot be written; a partly written file is removed first. Any thread.
std::filesystem::path save_download(const std::filesystem::path& folder, std::string_view file_name,
                                    std::string_view contents);

}  // namespace shell
