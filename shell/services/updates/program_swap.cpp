#include "services/updates/program_swap.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "services/support/error_text.hpp"
#include "services/updates/update_error.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

struct Step {
    fs::path staged;
    fs::path live;
    bool exchanged;
};

// Best effort: a step that cannot be undone is left as it is; there is nothing better to do.
void undo(const std::vector<Step>& done, const RenameStep& rename) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->exchanged)
            rename(it->staged, it->live, RENAME_EXCHANGE);
        else
            rename(it->live, it->staged, RENAME_NOREPLACE);
    }
}

}  // namespace

int system_rename(const fs::path& from, const fs::path& to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

void swap_in_update(const fs::path& staging, const fs::path& program, const RenameStep& rename) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(staging))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<Step> done;
    for (const auto& name : names) {
        std::error_code ec;
        const bool exists =
            fs::symlink_status(program / name, ec).type() != fs::file_type::not_found;
        Step step{staging / name, program / name, exists};
        const int error =
            rename(step.staged, step.live, exists ? RENAME_EXCHANGE : RENAME_NOREPLACE);
        if (error != 0) {
            undo(done, rename);
            throw UpdateError("プログラムを置き換えられません: " + describe_errno(error));
        }
        done.push_back(step);
    }
}

}  // namespace shell
