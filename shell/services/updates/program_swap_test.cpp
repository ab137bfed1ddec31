/*
 * These tests run the swap on real temporary folders and compare complete snapshots of them before
 * and after. The rename function passed to the swap is replaced to fail or throw at a chosen call,
 * which reaches every step without a real crash. Between them they cover a finished swap, a failed
 * step that is undone at once, and an interruption that recovery undoes later.
 */
#include "services/updates/program_swap.hpp"

#include <gtest/gtest.h>
#include <stdio.h>

#include <map>

#include "services/updates/update_error.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

// Every file below `folder` with its contents, links as "-> target".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        // Links are tested first, because is_regular_file follows a link and would record the
        // target's contents.
        if (entry.is_symlink())
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = read_file(entry.path());
        else
            files[name] = "/";
    }
    return files;
}

// The folders share three top-level entries (kovanta, kovanta-server, share), the update adds
// kovanta-batch, and user-note.txt exists in the program alone. A swap therefore makes four
// renames, sorted as kovanta, kovanta-batch, kovanta-server, share, and the loops below count to
// four for that reason. A new staged entry needs those loops extended.
class ProgramSwapTest : public ::testing::Test {
  protected:
    ProgramSwapTest() {
        scratch_.write("program/kovanta", "old shell");
        scratch_.write("program/kovanta-server", "old server");
        scratch_.write("program/share/kovanta/config.yaml", "old config");
        scratch_.write("program/user-note.txt", "kept");
        scratch_.write("staging/kovanta", "new shell");
        scratch_.write("staging/kovanta-server", "new server");
        scratch_.write("staging/kovanta-batch", "new batch");
        scratch_.write("staging/share/kovanta/config.yaml", "new config");
    }
    // Declared before the two paths, which are built from it during construction.
    TempFolder scratch_;
    const fs::path program_ = scratch_ / "program";
    const fs::path staging_ = scratch_ / "staging";
};

TEST_F(ProgramSwapTest, ExchangesEveryEntryAndKeepsTheOldOnesInStaging) {
    const auto old_program = snapshot(program_);
    const auto new_files = snapshot(staging_);
    swap_in_update(staging_, program_);
    auto expected = new_files;
    expected["user-note.txt"] = "kept";
    EXPECT_EQ(snapshot(program_), expected);
    // Staging should hold exactly what was replaced, so the note, which the update does not carry,
    // is taken out.
    auto old_left = old_program;
    old_left.erase("user-note.txt");
    EXPECT_EQ(snapshot(staging_), old_left);
}

TEST_F(ProgramSwapTest, AFailedStepUndoesTheStepsBefore) {
    const auto before = snapshot(program_);
    const auto staged = snapshot(staging_);
    // The same folders serve all rounds, which works only because each failure leaves them as they
    // were.
    for (int failing = 0; failing < 4; ++failing) {
        int calls = 0;
        const RenameStep flaky = [&](const fs::path& from, const fs::path& to, unsigned flags) {
            // Just one call fails, as the counter moves on. With failing = 2, calls 0 and 1
            // rename, call 2 returns EXDEV, and calls 3 and 4 are the undo, which reach the real
            // rename.
            return calls++ == failing ? EXDEV : system_rename(from, to, flags);
        };
        try {
            swap_in_update(staging_, program_, flaky);
            ADD_FAILURE() << "no error at step " << failing;
        } catch (const UpdateError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("プログラムを置き換えられません: "))
                << e.what();
        }
        EXPECT_EQ(snapshot(program_), before) << "step " << failing;
        EXPECT_EQ(snapshot(staging_), staged) << "step " << failing;
    }
}

// The process dying at any point of the swap: before or after each rename. The next start finds
// the journal and puts the old version back whole.
TEST_F(ProgramSwapTest, ASwapCutOffAnywhereIsUndoneAtTheNextStart) {
    // Not an UpdateError and not caught by the swap, so it leaves without undo or journal removal,
    // much as a killed process would.
    struct Died {};
    const auto before = snapshot(program_);
    for (int step = 0; step < 4; ++step) {
        for (const bool renamed : {false, true}) {
            // Each round gets fresh copies. Staging lies inside the program folder under the
            // prefix recovery insists on; with another name recovery would leave the files alone.
            TempFolder scratch;
            const auto program = scratch.path() / "program";
            const auto staging = program / ".kovanta-staging-test";
            fs::copy(program_, program, fs::copy_options::recursive);
            fs::copy(staging_, staging, fs::copy_options::recursive);
            int calls = 0;
            const RenameStep dying = [&](const fs::path& from, const fs::path& to, unsigned flags) {
                if (calls++ == step) {
                    if (renamed) system_rename(from, to, flags);
                    throw Died{};
                }
                return system_rename(from, to, flags);
            };
            EXPECT_THROW(swap_in_update(staging, program, dying), Died);

            const auto recovery = recover_interrupted_swap(program);
            EXPECT_TRUE(recovery.found);
            // Sorted, "kovanta" is the first entry swapped.
            EXPECT_EQ(recovery.program_restored, step > 0 || renamed) << step << renamed;
            // Staging and journal both lie inside this folder, so equality also proves that they
            // are gone.
            EXPECT_EQ(snapshot(program), before) << "step " << step << " renamed " << renamed;
            EXPECT_FALSE(recover_interrupted_swap(program).found);
        }
    }
}

TEST_F(ProgramSwapTest, ACompletedSwapLeavesNoJournal) {
    swap_in_update(staging_, program_);
    const auto after = snapshot(program_);
    // Recovery after a finished swap must do nothing, or the next start would bring the old
    // version back.
    EXPECT_FALSE(recover_interrupted_swap(program_).found);
    EXPECT_EQ(snapshot(program_), after);
}

}  // namespace
}  // namespace shell
