/*
 * Runs the shell program in a private home, data and runtime folder on the test's own display, and
 * watches it from outside. A test launches the program, then polls its collected output for the
 * line a page script printed, and looks up the server process and its details under /proc. The
 * waits here are polling loops against a steady-clock deadline, so a change of the system time
 * does not shorten or stretch them. Servers found through the fixture are remembered and killed on
 * teardown, before the folders are removed.
 */
#include "shell_fixture.hpp"

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "testing/files.hpp"

namespace shelltest {

namespace fs = std::filesystem;
using kovanta::testing::read_file;

namespace {

// A NUL at the end closes the last piece and adds no empty one: "a\0b\0" gives "a" and "b". Empty
// pieces in between are kept, so an empty argument still counts in a command line.
std::vector<std::string> split_nul(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\0', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

struct Stat {
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

// The name stands in parentheses and may itself hold spaces or parentheses, hence the first '('
// and the last ')': "42 (a b) c) S 7" gives the name "a b) c", state S and parent 7.
std::optional<Stat> stat_of(pid_t pid) {
    const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    Stat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    // Skips the parenthesis and the space after it, so that reading starts at the state letter.
    std::istringstream rest(text.substr(close + 2));
    rest >> stat.state >> stat.parent;
    return stat;
}

}  // namespace

// Waits at most 300 times 100 ms, about 30 s, then goes on with `dashboard` false rather than
// failing. A `dashboard` key returned by `extra` would replace the one set here. `extra` must not
// end in a // comment, which would swallow the code joined after it.
std::string dashboard_script(const std::string& extra) {
    return "for (let i = 0; i < 300; i++) {"
           "  if (document.body && document.body.innerText.includes('今日の架電予定')) break;"
           "  await new Promise((r) => setTimeout(r, 100));"
           "}"
           "const dashboard = document.body.innerText.includes('今日の架電予定');"
           "const more = await (async () => {" +
           extra +
           "})();"
           "return Object.assign({ dashboard }, more);";
}

ShellTest::ShellTest()
    : folder_(fs::temp_directory_path() / ("kovanta-shell-test-" + std::to_string(::getpid()))) {
    // A process id can come round again, so a folder of the same name may be left from an earlier
    // run.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "runtime");
    // The XDG rules demand a runtime folder that only its owner can access.
    fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    fs::create_directories(data_home());
}

ShellTest::~ShellTest() {
    for (const pid_t server : servers_) {
        if (running(server)) ::kill(server, SIGKILL);
        wait_until_gone(server, 5s);
    }
    // WebKit's helper processes may still write below the home folder for a moment after the
    // window has ended, and a destructor must not throw: try again for a while, then leave it.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::error_code error;
        fs::remove_all(folder_, error);
        if (!error) return;
        std::this_thread::sleep_for(100ms);
    }
}

// Only servers looked up here are killed by the destructor; server_child_of alone records nothing.
std::optional<pid_t> ShellTest::server_of(pid_t shell, std::chrono::milliseconds timeout) {
    const auto server = server_child_of(shell, timeout);
    if (server) servers_.push_back(*server);
    return server;
}

std::unique_ptr<itest::ChildProcess> ShellTest::launch(
    const std::string& page_script, const fs::path& program,
    const std::map<std::string, std::string>& extra_env) {
    std::map<std::string, std::optional<std::string>> env{
        {"DISPLAY", display_.name()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"HOME", (folder_ / "home").string()},
        {"XDG_DATA_HOME", data_home().string()},
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
        {"LOCALAPPDATA", std::nullopt},
        {"SEED_DEMO", "true"},
        {"NO_AT_BRIDGE", "1"},
        {"KOVANTA_LOCAL_TOKEN", std::nullopt},
        {"KOVANTA_SHELL_TEST_SCRIPT",
         page_script.empty() ? std::nullopt : std::optional(page_script)},
    };
    // Applied last, so a test can replace any default above, though it can only set a value, not
    // take one away.
    for (const auto& [name, value] : extra_env) env[name] = value;
    return std::make_unique<itest::ChildProcess>(itest::ChildOptions{{program.string()}, env});
}

// Searches the whole output from its beginning each time, so a second call returns the same first
// result; for a later line use script_line. On failure the test is marked failed but goes on with
// an empty string, which result_of turns into null.
std::string ShellTest::script_result(itest::ChildProcess& shell,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string output = shell.output();
        for (const char* marker : {"test-script: ", "test-script-error: "}) {
            const auto at = output.find(marker);
            // Without the line's end the text may be only half written, so the search is repeated.
            const auto end = at == std::string::npos ? at : output.find('\n', at);
            if (end != std::string::npos) return output.substr(at, end - at);
        }
        if (std::chrono::steady_clock::now() >= deadline || !shell.running()) {
            ADD_FAILURE() << "no page script result; output:\n" << output;
            return {};
        }
        std::this_thread::sleep_for(50ms);
    }
}

nlohmann::json result_of(const std::string& line) {
    const std::string prefix = "test-script: ";
    if (line.rfind(prefix, 0) != 0) return nullptr;
    // Malformed JSON does not throw: it gives a discarded value, which is neither null nor an
    // object, so callers should test is_object().
    return nlohmann::json::parse(line.substr(prefix.size()), nullptr, false);
}

// Unlike script_result this records no failure, so the caller must check for the empty string. A
// longer `start` picks out a later result: one that includes {"after" passes over the "before"
// line.
std::string script_line(itest::ChildProcess& shell, const std::string& start,
                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && shell.running()) {
        const std::string output = shell.output();
        const auto at = output.find(start);
        if (at != std::string::npos) {
            const auto end = output.find('\n', at);
            if (end != std::string::npos) return output.substr(at, end - at);
        }
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// Empty when no window appeared within 20 s as well as when the shell did not end in time.
std::optional<int> close_window(Display& display, itest::ChildProcess& shell) {
    const auto window = display.wait_for_window("Kovanta", 20s);
    if (!window) return std::nullopt;
    display.close(*window);
    return shell.wait_exit(20s);
}

// Linux cuts the name in stat to 15 characters, so a longer `name` would never match;
// "kovanta-server" has 14.
std::vector<pid_t> children_of(pid_t parent, const std::string& name) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string file = entry.path().filename().string();
        if (file.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(file);
        const auto stat = stat_of(pid);
        if (stat && stat->parent == parent && stat->name == name && stat->state != 'Z')
            out.push_back(pid);
    }
    return out;
}

std::optional<pid_t> server_child_of(pid_t shell, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks once before testing the deadline, even with a timeout of zero.
    do {
        const auto found = children_of(shell, "kovanta-server");
        if (!found.empty()) return found.front();
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Linux shows the environment as it was when the program started. Each entry is split at its first
// '=', so "A=b=c" gives A the value "b=c".
std::map<std::string, std::string> environment_of(pid_t pid) {
    std::map<std::string, std::string> out;
    for (const auto& entry : split_nul(read_file("/proc/" + std::to_string(pid) + "/environ"))) {
        const auto eq = entry.find('=');
        if (eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return out;
}

std::vector<std::string> command_line_of(pid_t pid) {
    return split_nul(read_file("/proc/" + std::to_string(pid) + "/cmdline"));
}

// An ended process keeps its /proc entry as a zombie until its parent reaps it, so the entry alone
// does not prove that it runs.
bool running(pid_t pid) {
    const auto stat = stat_of(pid);
    return stat && stat->state != 'Z';
}

// Polls instead of using waitpid, which works only for direct children; the server is a child of
// the shell, not of the test.
bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace shelltest
