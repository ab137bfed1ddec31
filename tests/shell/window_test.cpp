// The desktop program on a private X display: the window, the interface through the real server,
// single instance, the server's start and end.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "shell_fixture.hpp"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool has_line_starting(const std::string& output, const std::string& start) {
    return output.rfind(start, 0) == 0 || output.find("\n" + start) != std::string::npos;
}

// Another program holding the server's port before the shell starts: it accepts every
// connection and keeps whatever arrives.
class PortSquatter {
  public:
    explicit PortSquatter(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // not handed to the shell
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
        reader_ = std::thread([this] { read_all(); });
    }
    ~PortSquatter() {
        stop_ = true;
        reader_.join();
        ::close(fd_);
    }
    bool listening() const { return listening_; }
    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    void read_all() {
        std::vector<pollfd> fds{{fd_, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (std::size_t i = fds.size(); i-- > 1;) {
                if (fds[i].revents == 0) continue;
                char buffer[4096];
                const auto n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    std::lock_guard lock(mutex_);
                    received_.append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fds[i].fd);
                    fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if (fds[0].revents & POLLIN)
                fds.push_back({::accept(fd_, nullptr, nullptr), POLLIN, 0});
        }
        for (std::size_t i = 1; i < fds.size(); ++i) ::close(fds[i].fd);
    }

    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;  // guards received_
    std::string received_;
};

TEST_F(ShellTest, WindowShowsTheDashboardThroughTheServerWithThisLaunchsToken) {
    // Besides the dashboard, the page checks its bridge: bad calls are refused with a Japanese
    // error and the bridge keeps working; the policy forbids eval.
    auto shell = launch(dashboard_script(R"(
        const refused = async (call) => { try { await call(); return 'resolved'; } catch (e) { return String(e); } };
        const shell = window.__KOVANTA_SHELL__;
        const huge = new Array(70 * 1024 * 1024).fill(1);
        return {
          connection: await shell.invoke('local_server'),
          unknown: await refused(() => shell.invoke('no_such_command')),
          notObject: await refused(() => shell.invoke('local_server', [1, 2])),
          tooLarge: await refused(() => shell.invoke('local_server', { huge })),
          still: await shell.invoke('local_server'),
          evalBlocked: (() => { try { eval('1'); return false; } catch (e) { return true; } })(),
          origin: location.origin,
        };)"));
    const auto server = server_of(shell->pid());
    ASSERT_TRUE(server) << shell->output();
    const json result = result_of(script_result(*shell, 90s));
    ASSERT_TRUE(result.is_object()) << shell->output();
    display().screenshot(kScreenshotFolder / "dashboard.png");

    EXPECT_TRUE(result["dashboard"].get<bool>());
    EXPECT_EQ(result["origin"], "kovanta://localhost");
    EXPECT_EQ(result["unknown"], "不明なシェルのコマンドです: no_such_command");
    EXPECT_EQ(result["notObject"], "シェルのコマンドの引数はオブジェクトで渡してください");
    EXPECT_EQ(result["tooLarge"], "シェルに渡すデータが大きすぎます（上限 64 MiB）");
    EXPECT_EQ(result["still"], result["connection"]);
    EXPECT_TRUE(result["evalBlocked"].get<bool>());

    // The start contract: own process group, arguments in order, the token only in the environment.
    const std::string token = result["connection"]["token"];
    EXPECT_EQ(result["connection"]["url"], "http://127.0.0.1:8766");
    EXPECT_EQ(environment_of(*server)["KOVANTA_LOCAL_TOKEN"], token);
    EXPECT_EQ(::getpgid(*server), *server);
    const auto data_dir = data_home() / "jp.kovanta.desktop" / "server";
    EXPECT_EQ(command_line_of(*server),
              (std::vector<std::string>{
                  fs::canonical(kShellProgram).parent_path() / "kovanta-server", "--port", "8766",
                  "--data-dir", data_dir.string(), "--parent-pid", std::to_string(shell->pid())}))
        << "program path as started";
    EXPECT_TRUE(fs::exists(data_dir / "kovanta.db"));

    // The window's attributes.
    const auto window = display().wait_for_window("Kovanta", 5s);
    ASSERT_TRUE(window);

    // Closing the window ends the server before the shell itself ends: the shell reaps it, so the
    // moment the shell is gone the server is too (the server's own watch would take up to 2 s).
    EXPECT_EQ(close_window(display(), *shell), 0);
    EXPECT_FALSE(running(*server));
    EXPECT_TRUE(fs::exists(data_dir / "kovanta.db"));

    // The next launch: a new token, and again the one the server holds.
    auto again = launch(dashboard_script(
        "return { connection: await window.__KOVANTA_SHELL__.invoke('local_server') };"));
    const auto second_server = server_of(again->pid());
    ASSERT_TRUE(second_server);
    const json second = result_of(script_result(*again));
    ASSERT_TRUE(second.is_object()) << again->output();
    EXPECT_NE(second["connection"]["token"], token);
    EXPECT_EQ(environment_of(*second_server)["KOVANTA_LOCAL_TOKEN"], second["connection"]["token"]);
    EXPECT_EQ(close_window(display(), *again), 0);
}

TEST_F(ShellTest, SecondLaunchExitsAndRaisesTheFirstWindowFromMinimised) {
    auto first = launch();
    const auto window = display().wait_for_window("Kovanta", 30s);
    ASSERT_TRUE(window) << first->output();
    ASSERT_TRUE(server_of(first->pid()));
    display().minimise(*window);
    for (int i = 0; i < 100 && !display().is_minimised(*window); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(display().is_minimised(*window));

    auto second = launch();
    EXPECT_EQ(second->wait_exit(5s), 0) << second->output();
    EXPECT_TRUE(children_of(second->pid(), "kovanta-server").empty());
    bool raised = false;
    for (int i = 0; i < 100 && !raised; ++i) {
        raised = !display().is_minimised(*window) && display().is_active(*window);
        if (!raised) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(raised) << "minimised " << display().is_minimised(*window);
    EXPECT_EQ(display().windows_titled("Kovanta").size(), 1u);
    EXPECT_EQ(close_window(display(), *first), 0);
}

TEST_F(ShellTest, TwoQuickLaunchesGiveOneWindowAndOneServer) {
    auto a = launch();
    auto b = launch();
    // One of them hands over and ends at once; the other keeps the window.
    std::optional<int> ended_a, ended_b;
    for (int i = 0; i < 200 && !ended_a && !ended_b; ++i) {
        ended_a = a->wait_exit(25ms);
        ended_b = b->wait_exit(25ms);
    }
    ASSERT_TRUE(ended_a.has_value() != ended_b.has_value());
    EXPECT_EQ(ended_a.value_or(ended_b.value_or(-1)), 0);
    auto& kept = ended_a ? *b : *a;
    ASSERT_TRUE(display().wait_for_window("Kovanta", 30s));
    const auto server = server_of(kept.pid());
    ASSERT_TRUE(server);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(display().windows_titled("Kovanta").size(), 1u);
    EXPECT_EQ(children_of(kept.pid(), "kovanta-server").size(), 1u);
    // A termination request (a session logging out) ends it like closing the window.
    kept.kill_now(SIGTERM);
    EXPECT_EQ(kept.wait_exit(20s), 0);
    EXPECT_FALSE(running(*server));
}

TEST_F(ShellTest, ShellKilledFromOutsideLeavesNoServerBehind) {
    auto shell = launch();
    const auto server = server_of(shell->pid());
    ASSERT_TRUE(server);
    std::this_thread::sleep_for(1s);  // the server is past its start and watching
    const auto killed = std::chrono::steady_clock::now();
    shell->kill_now(SIGKILL);
    shell->wait_exit(5s);
    // The server tests its parent every 2 s; a loaded machine gets a little more.
    EXPECT_TRUE(wait_until_gone(*server, 4s));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 4s);
}

TEST_F(ShellTest, RestartEndsTheServerAndStartsTheProgramAgain) {
    // The page asks for the restart once; the started-again program finds the mark and only
    // reports its connection.
    auto shell = launch(R"(
        const shell = window.__KOVANTA_SHELL__;
        const connection = await shell.invoke('local_server');
        if (localStorage.getItem('restarted')) return { after: connection.token };
        localStorage.setItem('restarted', '1');
        setTimeout(() => shell.invoke('restart_app'), 1500);
        return { before: connection.token };)");
    const auto first_server = server_of(shell->pid());
    ASSERT_TRUE(first_server);
    const json before = result_of(script_result(*shell));
    ASSERT_TRUE(before.contains("before")) << shell->output();

    // The same process id: the program replaced itself, after ending the first server.
    const json after = result_of(script_line(*shell, "test-script: {\"after\""));
    ASSERT_TRUE(after.is_object()) << shell->output();
    EXPECT_FALSE(running(*first_server));
    const auto second_server = server_of(shell->pid());
    ASSERT_TRUE(second_server);
    EXPECT_NE(*second_server, *first_server);
    EXPECT_NE(after["after"], before["before"]);
    EXPECT_EQ(environment_of(*second_server)["KOVANTA_LOCAL_TOKEN"], after["after"]);
    EXPECT_EQ(display().windows_titled("Kovanta").size(), 1u);
    EXPECT_EQ(close_window(display(), *shell), 0);
}

// Without a server the window stays, the exact line goes to the error stream, and the interface
// gives up with its own start-up failure text.
constexpr const char* kStartupFailedScript =
    "for (let i = 0; i < 600; i++) {"
    "  if (document.body && "
    "document.body.innerText.includes('アプリ内のサーバーが起動しませんでした')) return true;"
    "  await new Promise((r) => setTimeout(r, 100));"
    "}"
    "return false;";

TEST_F(ShellTest, MissingServerProgramKeepsTheWindowAndShowsTheFailure) {
    const auto alone = folder() / "bin" / "kovanta";
    fs::create_directories(alone.parent_path());
    fs::copy_file(kShellProgram, alone);
    auto shell = launch(kStartupFailedScript, alone);
    EXPECT_EQ(script_result(*shell, 90s), "test-script: true");
    EXPECT_TRUE(shell->running());
    EXPECT_TRUE(has_line_starting(shell->output(), "アプリ内サーバーを起動できません: "))
        << shell->output();
    EXPECT_TRUE(children_of(shell->pid(), "kovanta-server").empty());
    display().screenshot(kScreenshotFolder / "server-missing.png");
    EXPECT_EQ(close_window(display(), *shell), 0);
}

// Someone else on 127.0.0.1:8766 first: the shell finds that its child is not the listener, the
// page gets no token and sends nothing there, and the window shows the start-up failure.
TEST_F(ShellTest, AStrangerHoldingThePortGetsNoTokenAndTheWindowShowsTheFailure) {
    const PortSquatter stranger(8766);
    ASSERT_TRUE(stranger.listening());
    auto shell = launch(std::string("let given;"
                                    "try { await window.__KOVANTA_SHELL__.invoke('local_server');"
                                    "  given = 'token'; } catch (e) { given = String(e); }"
                                    "const failed = await (async () => {") +
                        kStartupFailedScript + "})(); return { given, failed };");
    const json result = result_of(script_result(*shell, 90s));
    EXPECT_EQ(result["given"], "アプリ内サーバーを確認できません") << shell->output();
    EXPECT_EQ(result["failed"], true);
    EXPECT_TRUE(has_line_starting(
        shell->output(),
        "アプリ内サーバーのポートを別のプログラムが使用しています: 127.0.0.1:8766"))
        << shell->output();
    EXPECT_EQ(stranger.received(), "");
    display().screenshot(kScreenshotFolder / "port-taken.png");
    EXPECT_EQ(close_window(display(), *shell), 0);
}

TEST_F(ShellTest, DataFolderBlockedByAFileKeepsTheWindowAndShowsTheFailure) {
    { std::ofstream(data_home() / "jp.kovanta.desktop") << "not a folder"; }
    auto shell = launch(kStartupFailedScript);
    EXPECT_EQ(script_result(*shell, 90s), "test-script: true");
    EXPECT_TRUE(shell->running());
    EXPECT_TRUE(has_line_starting(shell->output(), "データフォルダを作成できません: "))
        << shell->output();
    EXPECT_TRUE(children_of(shell->pid(), "kovanta-server").empty());
    EXPECT_EQ(close_window(display(), *shell), 0);
}

}  // namespace
}  // namespace shelltest
