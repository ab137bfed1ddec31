#pragma once
// Putting an unpacked update in place of the running program's files.
#include <filesystem>
#include <functional>

namespace shell {

// renameat2(2) with its flags; 0 or an errno value. Replaceable so tests can fail one step.
using RenameStep = std::function<int(const std::filesystem::path& from,
                                     const std::filesystem::path& to, unsigned int flags)>;
int system_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                  unsigned int flags);

// Moves every top-level entry of `staging` into `program` (same file system). An entry that exists
// there already is exchanged atomically with its new version (RENAME_EXCHANGE), so the program's
// path never stands empty, and the old version ends up in `staging`; a new entry is moved in.
// When a step fails, the steps already made are undone in reverse order and UpdateError
// "プログラムを置き換えられません: …" is thrown: the program folder is then as it was.
// Entries of `program` that the update does not carry are left alone.
// A journal in `program` (written durably before the first step, removed after the last) lets
// recover_interrupted_swap put the old version back if the process dies in between.
void swap_in_update(const std::filesystem::path& staging, const std::filesystem::path& program,
                    const RenameStep& rename = system_rename);

struct SwapRecovery {
    bool found = false;             // a journal was there: a swap had been cut off
    bool program_restored = false;  // `kovanta` itself was put back (a running copy is the new one)
};

// Call at start-up, before anything else uses the program's files: when a swap was cut off (power
// loss, a kill), undoes the steps it made, so the program folder holds the old version whole, and
// removes the journal and the staging folder.
SwapRecovery recover_interrupted_swap(const std::filesystem::path& program,
                                      const RenameStep& rename = system_rename);

}  // namespace shell
