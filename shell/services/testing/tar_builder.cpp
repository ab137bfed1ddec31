/*
 * Writes the entries through libarchive into a string in memory, without touching the disk. For
 * each entry it fills in a header, writes it and adds data for plain files only; names and link
 * targets go in as given. A failure to open the archive or write a header throws.
 */
#include "services/testing/tar_builder.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <memory>
#include <stdexcept>

namespace shell::testing {
namespace {

// Hard links fall under the default with plain files: the link target set later is what marks
// them.
int type_of(TarEntry::Kind kind) {
    switch (kind) {
        case TarEntry::Kind::kFolder:
            return AE_IFDIR;
        case TarEntry::Kind::kSymlink:
            return AE_IFLNK;
        case TarEntry::Kind::kDevice:
            return AE_IFCHR;
        case TarEntry::Kind::kFifo:
            return AE_IFIFO;
        default:
            return AE_IFREG;
    }
}

// Called by libarchive with each finished block; returning the full size reports that all of it
// was taken.
la_ssize_t collect(archive*, void* user, const void* data, size_t size) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

}  // namespace

std::string make_tar_gz(const std::vector<TarEntry>& entries) {
    std::string bytes;
    // Declared after `bytes` so that it is destroyed first: freeing an archive that is still open,
    // as after an exception, may write into the string once more.
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(out.get());
    archive_write_add_filter_gzip(out.get());
    // A last block size of 1 leaves the end of the output without padding.
    archive_write_set_bytes_in_last_block(out.get(), 1);
    if (archive_write_open(out.get(), &bytes, nullptr, collect, nullptr) != ARCHIVE_OK)
        throw std::runtime_error("archive_write_open");
    for (const auto& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.path.c_str());
        archive_entry_set_filetype(entry.get(), type_of(e.kind));
        archive_entry_set_perm(entry.get(), e.mode);
        if (e.kind == TarEntry::Kind::kSymlink)
            archive_entry_set_symlink(entry.get(), e.content.c_str());
        if (e.kind == TarEntry::Kind::kHardlink)
            archive_entry_set_hardlink(entry.get(), e.content.c_str());
        if (e.kind == TarEntry::Kind::kDevice) archive_entry_set_rdev(entry.get(), makedev(1, 3));
        // For links, `content` is the target and not data, so their size stays 0.
        const bool has_data = e.kind == TarEntry::Kind::kFile;
        // The size is part of the tar header and must be set before the header is written.
        archive_entry_set_size(entry.get(),
                               has_data ? static_cast<la_int64_t>(e.content.size()) : 0);
        // Anything but ARCHIVE_OK throws, warnings included, so a test does not go on with an
        // altered entry.
        if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(out.get()));
        if (has_data) archive_write_data(out.get(), e.content.data(), e.content.size());
    }
    // Writes the end of the archive and flushes gzip; `bytes` is incomplete until then.
    archive_write_close(out.get());
    return bytes;
}

}  // namespace shell::testing
