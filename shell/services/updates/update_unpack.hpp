#pragma once
// Unpacking a verified update (a gzip-compressed tar of the program folder's files, paths relative
// to that folder) into a staging folder.
#include <cstdint>
#include <filesystem>

namespace shell {

struct UnpackLimits {
    std::uint64_t max_total_bytes = std::uint64_t{2} << 30;
    std::uint64_t max_entries = 10'000;
};

// Unpacks `archive` into `staging` (an existing, empty folder). Only plain files, folders and
// symbolic links with a relative target free of ".." steps are accepted; an absolute path, a ".."
// step, any other link, a hard link, a device, a pipe or a socket refuses the whole update, as do
// more bytes or entries than `limits` allow. Permission bits are kept without set-id bits.
// Throws UpdateError "更新ファイルの中身が正しくありません: …"; `staging` may then hold part of
// the files and is the caller's to remove.
void unpack_update(const std::filesystem::path& archive, const std::filesystem::path& staging,
                   const UnpackLimits& limits = {});

}  // namespace shell
