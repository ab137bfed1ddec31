#pragma once
// Test support: the real kovanta on a private display, with a home and data folder of its own and
// the server's demonstration data, and views into the processes it starts.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "display.hpp"
#include "support/child_process.hpp"

namespace shelltest {

using namespace std::chrono_literals;

inline const std::filesystem::path kShellProgram = KOVANTA_SHELL_BINARY;
inline const std::filesystem::path kScreenshotFolder = KOVANTA_SCREENSHOT_DIR;

// Page script (test-only hook of the shell): waits until the dashboard is drawn, then returns
// what the test asks for. `extra` is the body of an async function returning an object.
std::string dashboard_script(const std::string& extra = "return {};");

class ShellTest : public ::testing::Test {
  protected:
    ShellTest();
    ~ShellTest() override;

    // Starts `program` (default: the built kovanta) with the test's display, home, data folder
    // and demonstration data, and `extra_env`; `page_script` becomes KOVANTA_SHELL_TEST_SCRIPT
    // when not empty.
    std::unique_ptr<itest::ChildProcess> launch(
        const std::string& page_script = "", const std::filesystem::path& program = kShellProgram,
        const std::map<std::string, std::string>& extra_env = {});

    // The line "test-script: <json>" the page script printed, within `timeout`.
    std::string script_result(itest::ChildProcess& shell, std::chrono::milliseconds timeout = 60s);

    // The shell's kovanta-server child (see server_child_of); the test ends it should it outlive
    // the test, so the next test finds the port free.
    std::optional<pid_t> server_of(pid_t shell, std::chrono::milliseconds timeout = 10s);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path data_home() const { return folder_ / "data"; }
    Display& display() { return display_; }

  private:
    std::filesystem::path folder_;
    Display display_;
    std::vector<pid_t> servers_;
};

// The JSON of a "test-script: <json>" line; null for anything else.
nlohmann::json result_of(const std::string& line);
// The first whole line of the shell's output from `start` on, within `timeout` (empty
// when none came or the shell ended).
std::string script_line(itest::ChildProcess& shell, const std::string& start,
                        std::chrono::milliseconds timeout = 60s);
// Closing the window as a user would; returns the shell's exit status.
std::optional<int> close_window(Display& display, itest::ChildProcess& shell);

// The kovanta-server child of `shell`, once it has been started (within `timeout`).
std::optional<pid_t> server_child_of(pid_t shell, std::chrono::milliseconds timeout = 10s);
std::vector<pid_t> children_of(pid_t parent, const std::string& name);
std::map<std::string, std::string> environment_of(pid_t pid);
std::vector<std::string> command_line_of(pid_t pid);
// True while the process exists and is not a zombie.
bool running(pid_t pid);
bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace shelltest
