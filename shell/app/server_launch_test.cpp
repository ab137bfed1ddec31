/*
 * Checks the start contract against a scratch data folder: the argument list, the data folder's
 * path, the start hook's failure lines and a stop with nothing to stop. The fixture points
 * XDG_DATA_HOME at a fresh folder and clears LOCALAPPDATA, which the code under test would prefer.
 * No server is spawned here, as both failure cases end before that step.
 */
#include "app/server_launch.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

class ServerLaunch : public ::testing::Test {
  protected:
    // Called again by a test that needs a fresh folder: the previous one goes.
    void SetUp() override {
        scratch_ = std::make_unique<kovanta::testing::TempFolder>();
        folder_ = scratch_->path();
        ::unsetenv("LOCALAPPDATA");
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    std::unique_ptr<kovanta::testing::TempFolder> scratch_;
    fs::path folder_;
};

TEST_F(ServerLaunch, ArgumentsInContractOrder) {
    EXPECT_EQ(server_arguments("/d/server", 4242),
              (std::vector<std::string>{"--port", "8766", "--data-dir", "/d/server", "--parent-pid",
                                        "4242"}));
}

TEST_F(ServerLaunch, DataFolderIsTheIdentifierUnderLocalAppData) {
    EXPECT_EQ(server_data_folder(), folder_ / "jp.kovanta.desktop" / "server");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(server_data_folder(),
              fs::path("/home/someone/.local/share/jp.kovanta.desktop/server"));
}

// Each failure of the hook: one exact line, no server, and no exception for the window to see.
TEST_F(ServerLaunch, FailuresWriteTheirLineAndLeaveNoServer) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        std::string_view line;
    } cases[] = {
        {"unknown data folder",
         [](const fs::path&) {
             ::unsetenv("XDG_DATA_HOME");
             ::setenv("HOME", "", 1);
         },
         kDataFolderUnknown},
        {"a file where the folder belongs",
         [](const fs::path& folder) { std::ofstream(folder / "jp.kovanta.desktop") << "x"; },
         kDataFolderNotCreated},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's environment: the first case unsets XDG_DATA_HOME, and the
        // second needs it to lead to folder_ again.
        SetUp();
        c.arrange(folder_);
        ServerProcess process;
        std::ostringstream errors;
        start_server({"http://127.0.0.1:8766", "t"}, process, errors);
        const std::string text = errors.str();
        // rfind from position 0 can match only at the very start, so 0 means the text begins with
        // the expected line.
        EXPECT_EQ(text.rfind(std::string(c.line), 0), 0u) << c.name << ": " << text;
        // The copy for shell.log needs the same folder and fails too in both cases; that must
        // neither throw nor add a second line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name;
        EXPECT_FALSE(process.take()) << c.name;
    }
}

TEST_F(ServerLaunch, StopWithoutServerDoesNothing) {
    ServerProcess process;
    stop_server(process);
    EXPECT_FALSE(process.take());
}

}  // namespace
}  // namespace shell
