/*
 * Replaces a program's top-level entries with those of a staging folder by renames, and can take a
 * half-made replacement back. The swap first writes a journal naming the staging folder and the
 * identity of each old entry, then renames one entry at a time, and removes the journal last. A
 * failed rename is undone at once from the list of finished steps; after a crash that list is
 * gone, so recovery compares the journal with what lies on disk. The order of journal, renames and
 * folder syncs is what makes this work.
 */
#include "services/updates/program_swap.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "services/support/error_text.hpp"
#include "services/updates/update_error.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = ".kovanta-swap-journal";

// One finished rename, kept so it can be reversed. The flag must be remembered because after the
// rename both cases have something at the live path.
struct Step {
    fs::path staged;
    fs::path live;
    bool exchanged;
};

// Best effort: a step that cannot be undone is left as it is; there is nothing better to do.
void undo(const std::vector<Step>& done, const RenameStep& rename) {
    // An exchange is its own inverse, so it is simply repeated; a plain move needs its two paths
    // turned round.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->exchanged)
            rename(it->staged, it->live, RENAME_EXCHANGE);
        else
            rename(it->live, it->staged, RENAME_NOREPLACE);
    }
}

// Which file an entry is: after an exchange the same name holds another inode.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Uses lstat so that a symbolic link is identified itself and not its target. Any failure, not
// just a missing entry, gives an empty result.
std::optional<Identity> identity_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
}

// A rename or unlink is durable only once the folder holding the name is flushed. A folder that
// cannot be opened is passed over silently.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Written to a side file, flushed and renamed into place: the journal is whole or absent.
void write_journal(const fs::path& program, const nlohmann::json& journal) {
    // The side file lies in the same folder, so the rename stays within one file system and is
    // atomic.
    const fs::path side = program / (std::string(kJournal) + ".new");
    const std::string text = journal.dump();
    const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw UpdateError("プログラムのフォルダに書き込めません: " + describe_errno(errno));
    // A short write counts as failure, as a cut journal would be useless for recovery.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!written || ::rename(side.c_str(), (program / kJournal).c_str()) != 0) {
        ::unlink(side.c_str());
        throw UpdateError("プログラムのフォルダに書き込めません: " + describe_errno(error));
    }
    sync_folder(program);
}

void remove_journal(const fs::path& program) {
    ::unlink((program / kJournal).c_str());
    sync_folder(program);
}

}  // namespace

// Turns the -1 and errno convention into a plain return value, so a replacement can report an
// error without touching errno.
int system_rename(const fs::path& from, const fs::path& to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

void swap_in_update(const fs::path& staging, const fs::path& program, const RenameStep& rename) {
    // The names are collected before any rename, because the renames change the folder being
    // listed.
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(staging))
        names.push_back(entry.path().filename());
    // Directory order is unspecified; sorting makes the order of steps repeatable.
    std::sort(names.begin(), names.end());

    nlohmann::json entries = nlohmann::json::array();
    for (const auto& name : names) {
        nlohmann::json entry = {{"name", name.string()}};
        // An entry without "old" is new to the program. Recovery relies on this difference to
        // choose between exchanging back and moving out.
        if (const auto old = identity_of(program / name))
            entry["old"] = {{"device", old->device}, {"inode", old->inode}};
        entries.push_back(entry);
    }
    // Must be on disk before the first rename. The staging folder is stored by name only, and
    // recovery looks for it inside the program folder.
    write_journal(program, {{"staging", staging.filename().string()}, {"entries", entries}});

    std::vector<Step> done;
    for (const auto& name : names) {
        std::error_code ec;
        // The link itself is examined, so a dangling link still counts as existing and is
        // exchanged.
        const bool exists =
            fs::symlink_status(program / name, ec).type() != fs::file_type::not_found;
        Step step{staging / name, program / name, exists};
        const int error =
            rename(step.staged, step.live, exists ? RENAME_EXCHANGE : RENAME_NOREPLACE);
        if (error != 0) {
            // The failed step is not in the list, so only completed renames are reversed. The
            // journal goes after the undo, which leaves a crash during the undo recoverable.
            undo(done, rename);
            remove_journal(program);
            throw UpdateError("プログラムを置き換えられません: " + describe_errno(error));
        }
        done.push_back(step);
    }
    // The renames are flushed before the journal disappears; otherwise a power loss could leave
    // mixed versions with nothing to tell recovery about them.
    sync_folder(program);
    remove_journal(program);
}

SwapRecovery recover_interrupted_swap(const fs::path& program, const RenameStep& rename) {
    SwapRecovery recovery;
    std::ifstream in(program / kJournal);
    if (!in) return recovery;
    recovery.found = true;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, unreadable text gives a discarded value that is not an object,
    // so no entry is touched and just the journal is removed.
    const auto journal = nlohmann::json::parse(text.str(), nullptr, false);
    const std::string staging_name =
        journal.is_object() ? journal.value("staging", std::string()) : std::string();
    // Only a staging folder of ours, right inside the program folder.
    if (staging_name.starts_with(".kovanta-staging-") &&
        staging_name.find('/') == std::string::npos && journal.contains("entries") &&
        journal["entries"].is_array()) {
        const fs::path staging = program / staging_name;
        const auto& entries = journal["entries"];
        bool whole = true;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const std::string name = it->value("name", std::string());
            // Names are joined to both folders below, so one that could lead outside them is
            // skipped.
            if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
                continue;
            const auto live = identity_of(program / name);
            const bool staged = identity_of(staging / name).has_value();
            bool undone = false;
            if (it->contains("old")) {
                // Exchanged when the name no longer holds the old file.
                const auto& old = (*it)["old"];
                // Suppose the old file had inode 10 and the new one 11. Finding 11 at the live
                // name means the exchange took place, and the old file waits in staging; finding
                // 10 means this step was never reached.
                const bool moved = !live || live->device != old.value("device", 0ULL) ||
                                   live->inode != old.value("inode", 0ULL);
                if (moved && staged) {
                    undone = rename(staging / name, program / name, RENAME_EXCHANGE) == 0;
                    whole = whole && undone;
                }
            } else if (live && !staged) {
                // A new entry that is live but no longer staged had been moved in, so it goes back
                // to staging and is deleted with it.
                undone = rename(program / name, staging / name, RENAME_NOREPLACE) == 0;
                whole = whole && undone;
            }
            if (undone && name == "kovanta") recovery.program_restored = true;
        }
        // What could not be put back stays in the staging folder rather than being lost.
        std::error_code ignored;
        if (whole) fs::remove_all(staging, ignored);
    }
    remove_journal(program);
    return recovery;
}

}  // namespace shell
