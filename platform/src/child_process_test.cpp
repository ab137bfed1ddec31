/*
 * Runs real /bin/sh scripts through GroupChild::spawn and checks from outside how a child starts,
 * which group it leads and how stop_group ends it. The scripts report through files in a temporary
 * folder, because whatever they print goes into a pipe that is read and thrown away. Each test
 * that stops a child first waits for such a file, which shows that the script has run that far.
 */
#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// An empty file counts as not ready: the shell's redirection creates the file before echo writes
// to it.
bool wait_for_file(const fs::path& file) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (steady_clock::now() < deadline) {
        if (!read_file(file).empty()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

std::unique_ptr<GroupChild> shell(const std::string& script,
                                  std::vector<std::pair<std::string, std::string>> env = {}) {
    // With no argument after the script, $0 inside it is /bin/sh. The pairs in env are added to
    // the inherited environment and win over a variable of the same name.
    return GroupChild::spawn({"/bin/sh", {"-c", script}, std::move(env)});
}

TEST(GroupChild, MissingProgramThrowsWithTheSystemsReason) {
    try {
        GroupChild::spawn({"/nonexistent/kovanta-server", {}, {}});
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
}

TEST(GroupChild, LeadsItsOwnGroupAndGetsArgumentsAndAddedEnvironment) {
    TempFolder folder;
    const auto out = folder.path() / "out";
    // $HOME shows that the inherited variables survive next to the added one. The sleep keeps the
    // child running while its group is looked at.
    auto child = shell("echo \"$0 $KOVANTA_X $HOME\" > '" + out.string() + "'; sleep 30",
                       {{"KOVANTA_X", "token-1"}});
    ASSERT_TRUE(wait_for_file(out));
    EXPECT_EQ(read_file(out), "/bin/sh token-1 " + std::string(std::getenv("HOME")) + "\n");
    EXPECT_EQ(::getpgid(static_cast<pid_t>(child->pid())), child->pid());
    // The test itself must be outside the child's group, or the signals stop_group sends to the
    // whole group would hit it too.
    EXPECT_NE(::getpgid(0), child->pid());
    child->stop_group(milliseconds(2000));
    // Holds at once because stop_group reaps the child; an unreaped zombie would still answer
    // signal 0.
    EXPECT_FALSE(process_alive(child->pid()));
}

TEST(GroupChild, StopEndsTheWholeGroupAndLetsAWriteInProgressFinish) {
    TempFolder folder;
    const auto grandchild = folder.path() / "grandchild";
    const auto finished = folder.path() / "finished";
    // The background sleep is the grandchild. The trap needs about 0.3 s, well within the 3 s
    // grace, so its file must be complete before SIGKILL is sent.
    auto child =
        shell("sleep 60 & echo $! > '" + grandchild.string() + "'; trap 'sleep 0.3; echo ok > '" +
              finished.string() + "'; exit 0' TERM; while :; do sleep 0.05; done");
    ASSERT_TRUE(wait_for_file(grandchild));
    const ProcessId sleeper = std::stoll(read_file(grandchild));
    ASSERT_TRUE(process_alive(sleeper));

    child->stop_group(milliseconds(3000));
    EXPECT_EQ(read_file(finished), "ok\n");
    EXPECT_FALSE(process_alive(child->pid()));
    // The grandchild was not reaped by us; it is gone or a zombie waiting for init.
    const auto deadline = steady_clock::now() + std::chrono::seconds(2);
    // A zombie still counts as alive here, so its new parent gets up to two seconds to reap it.
    while (process_alive(sleeper) && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_FALSE(process_alive(sleeper));
}

TEST(GroupChild, ForcesAChildThatIgnoresTheRequestAfterTheGrace) {
    TempFolder folder;
    const auto ready = folder.path() / "ready";
    // An ignored signal stays ignored in the programs the shell starts, so SIGTERM ends nothing in
    // this group and only SIGKILL can.
    auto child =
        shell("trap '' TERM; echo x > '" + ready.string() + "'; while :; do sleep 0.05; done");
    ASSERT_TRUE(wait_for_file(ready));
    const auto start = steady_clock::now();
    child->stop_group(milliseconds(300));
    const auto took = steady_clock::now() - start;
    // The lower bound shows that the full grace was given, the upper one that the forced end
    // followed soon after it.
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(2000));
    EXPECT_FALSE(process_alive(child->pid()));
}

TEST(GroupChild, OutputIsDrainedSoAChattyChildNeverBlocks) {
    TempFolder folder;
    const auto done = folder.path() / "done";
    // Five million bytes are far more than a pipe holds, so without a reader head would block and
    // the last echo would not run.
    auto child = shell("head -c 5000000 /dev/zero; echo x >&2; echo ok > '" + done.string() + "'");
    EXPECT_TRUE(wait_for_file(done));
    child->stop_group(milliseconds(1000));
}

}  // namespace
}  // namespace platform
