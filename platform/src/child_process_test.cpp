#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("child-test-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool wait_for_file(const fs::path& file) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (steady_clock::now() < deadline) {
        if (!read(file).empty()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

std::unique_ptr<GroupChild> shell(const std::string& script,
                                  std::vector<std::pair<std::string, std::string>> env = {}) {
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
    Folder folder;
    const auto out = folder.path / "out";
    auto child = shell("echo \"$0 $KOVANTA_X $HOME\" > '" + out.string() + "'; sleep 30",
                       {{"KOVANTA_X", "token-1"}});
    ASSERT_TRUE(wait_for_file(out));
    EXPECT_EQ(read(out), "/bin/sh token-1 " + std::string(std::getenv("HOME")) + "\n");
    EXPECT_EQ(::getpgid(static_cast<pid_t>(child->pid())), child->pid());
    EXPECT_NE(::getpgid(0), child->pid());
    child->stop_group(milliseconds(2000));
    EXPECT_FALSE(process_alive(child->pid()));
}

TEST(GroupChild, StopEndsTheWholeGroupAndLetsAWriteInProgressFinish) {
    Folder folder;
    const auto grandchild = folder.path / "grandchild";
    const auto finished = folder.path / "finished";
    auto child =
        shell("sleep 60 & echo $! > '" + grandchild.string() + "'; trap 'sleep 0.3; echo ok > '" +
              finished.string() + "'; exit 0' TERM; while :; do sleep 0.05; done");
    ASSERT_TRUE(wait_for_file(grandchild));
    const ProcessId sleeper = std::stoll(read(grandchild));
    ASSERT_TRUE(process_alive(sleeper));

    child->stop_group(milliseconds(3000));
    EXPECT_EQ(read(finished), "ok\n");
    EXPECT_FALSE(process_alive(child->pid()));
    // The grandchild was not reaped by us; it is gone or a zombie waiting for init.
    const auto deadline = steady_clock::now() + std::chrono::seconds(2);
    while (process_alive(sleeper) && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_FALSE(process_alive(sleeper));
}

TEST(GroupChild, ForcesAChildThatIgnoresTheRequestAfterTheGrace) {
    Folder folder;
    const auto ready = folder.path / "ready";
    auto child =
        shell("trap '' TERM; echo x > '" + ready.string() + "'; while :; do sleep 0.05; done");
    ASSERT_TRUE(wait_for_file(ready));
    const auto start = steady_clock::now();
    child->stop_group(milliseconds(300));
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(2000));
    EXPECT_FALSE(process_alive(child->pid()));
}

TEST(GroupChild, OutputIsDrainedSoAChattyChildNeverBlocks) {
    Folder folder;
    const auto done = folder.path / "done";
    auto child = shell("head -c 5000000 /dev/zero; echo x >&2; echo ok > '" + done.string() + "'");
    EXPECT_TRUE(wait_for_file(done));
    child->stop_group(milliseconds(1000));
}

}  // namespace
}  // namespace platform
