/*
 * Unpacks a gzip-compressed tar through libarchive, one entry at a time. unpack_update() opens the
 * reader and the disk writer and hands each header to unpack_entry(), which checks the name and
 * type, moves the path under the staging folder and copies the data. The byte total and the entry
 * count run across the whole archive. A failed check ends in refuse(), whose exception leaves the
 * entries written so far in place.
 */
#include "services/updates/update_unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "services/support/utf8.hpp"
#include "services/updates/update_error.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

using Reader = std::unique_ptr<archive, int (*)(archive*)>;
using Writer = std::unique_ptr<archive, int (*)(archive*)>;

[[noreturn]] void refuse(const std::string& why, const std::string& name = {}) {
    throw UpdateError("更新ファイルの中身が正しくありません: " + why +
                      (name.empty() ? "" : "（" + valid_utf8(name) + "）"));
}

// A relative path of plain steps; "./" steps are dropped. Empty for the archive's root folder.
fs::path checked_relative(const std::string& name) {
    const fs::path path(name);
    if (path.is_absolute() || name.empty()) refuse("絶対パスが含まれています", name);
    fs::path clean;
    for (const auto& step : path) {
        if (step == "..") refuse("親フォルダへのパスが含まれています", name);
        // A trailing slash yields an empty last step, so "./share/" becomes "share" and "./"
        // becomes an empty path.
        if (step != "." && !step.empty()) clean /= step;
    }
    return clean;
}

// A link may point only down into its own folder: a ".." step anywhere is refused, since a path
// through other links ("s" -> ".", then "y" -> "s/..") climbs further than its text shows.
void check_link(const char* target, const std::string& name) {
    // The null test comes first, since no path can be built from a null pointer.
    if (target == nullptr || *target == '\0' || fs::path(target).is_absolute())
        refuse("フォルダの外を指すリンクが含まれています", name);
    for (const auto& step : fs::path(target)) {
        if (step == "..") refuse("フォルダの外を指すリンクが含まれています", name);
    }
}

void copy_data(archive* in, archive* out, std::uint64_t& total, const UnpackLimits& limits,
               const std::string& name) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return;
        // Failures are lower than ARCHIVE_WARN, which is itself negative, so mere warnings pass.
        if (r < ARCHIVE_WARN) refuse("読み取れません", name);
        // Counted before the write, so the block that crosses the limit is not written. `total`
        // belongs to the caller and already holds the bytes of earlier entries.
        total += size;
        if (total > limits.max_total_bytes) refuse("展開後の大きさが上限を超えます");
        if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN)
            refuse("書き込めません", name);
    }
}

void unpack_entry(archive* in, archive* out, archive_entry* entry, const fs::path& staging,
                  std::uint64_t& total, const UnpackLimits& limits) {
    const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    const fs::path relative = checked_relative(name);
    if (relative.empty()) return;
    // Tested apart from the type, because a hard link can be reported as a regular file and would
    // pass the switch.
    if (archive_entry_hardlink(entry) != nullptr) refuse("ハードリンクは使えません", name);
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            break;
        case AE_IFLNK:
            check_link(archive_entry_symlink(entry), name);
            break;
        default:
            refuse("通常のファイルでないものが含まれています", name);
    }
    // Names a place below the staging folder, so the result does not depend on the working
    // directory.
    archive_entry_set_pathname(entry, (staging / relative).c_str());
    // 04755 becomes 0755: the set-id and sticky bits go, the plain permissions stay.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    if (archive_write_header(out, entry) < ARCHIVE_WARN) refuse("書き込めません", name);
    if (archive_entry_filetype(entry) == AE_IFREG) copy_data(in, out, total, limits, name);
    if (archive_write_finish_entry(out) < ARCHIVE_WARN) refuse("書き込めません", name);
}

}  // namespace

void unpack_update(const fs::path& archive_file, const fs::path& staging,
                   const UnpackLimits& limits) {
    Reader in(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), archive_file.c_str(), 1 << 16) != ARCHIVE_OK)
        refuse("tar.gz 形式ではありません");
    Writer out(archive_write_disk_new(), archive_write_free);
    // Our own checks come first; these stop writing through a link made by an earlier entry.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // The writer's symlink option looks at every part of the path, so a link above the staging
    // folder would make its entries fail. canonical() resolves such links and needs the folder to
    // exist.
    const fs::path root = fs::canonical(staging);  // no link among its own parents
    std::uint64_t total = 0;
    std::uint64_t entries = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) refuse("tar.gz 形式ではありません");
        // Each header counts, the root folder's "./" too. With a limit of 1 the first passes and
        // the second is refused.
        if (++entries > limits.max_entries) refuse("ファイルの数が上限を超えます");
        unpack_entry(in.get(), out.get(), entry, root, total, limits);
    }
    // Closed by hand because the deleter drops the result. Folder times and modes may be applied
    // only now, and here even a warning refuses the update.
    if (archive_write_close(out.get()) != ARCHIVE_OK) refuse("書き込めません");
}

}  // namespace shell
