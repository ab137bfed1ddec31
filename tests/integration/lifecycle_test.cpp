// The server process: command line, data folder, secret, token, log, port and parent watch.
#include <gtest/gtest.h>
#include <signal.h>

#include <SQLiteCpp/Database.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "support/server_process.hpp"
#include "testing/files.hpp"
#include "testing/free_port.hpp"
#include "testing/temp_folder.hpp"

namespace itest {
namespace {

using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
TEST(Lifecycle, DataFolderAfterStartAndSecretKeptAcrossRestarts) {
    TempFolder folder;
    const auto data = folder.path() / "nested" / "data";  // parents are created
    std::string secret;
    {
        ServerProcess server({data, {}, {}, true});
        EXPECT_TRUE(std::filesystem::exists(data / "kovanta.db"));
        secret = read_file(data / "secret.key");
        EXPECT_EQ(secret.size(), 64u);
        EXPECT_TRUE(std::regex_match(secret, std::regex("[A-Za-z0-9_-]{64}")));
        server.process().kill_now(SIGTERM);
        EXPECT_EQ(server.process().wait_exit(std::chrono::seconds(5)), 0);
    }
    {
        ServerProcess again({data, {}, {}, true});
        EXPECT_EQ(read_file(data / "secret.key"), secret);
    }
    SQLite::Database db((data / "kovanta.db").string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");

    const auto log = read_file(data / "server.log");
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    const std::regex format(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} \[(INFO|WARNING|ERROR)\] [^:]+: .*)");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, format)) << line;
        ++count;
    }
    EXPECT_GE(count, 2);  // both runs appended
}

TEST(Lifecycle, EnvironmentDefaultsAndOverrides) {
    TempFolder folder;
    // An empty token is replaced by a generated one: the server starts, and nobody knows it.
    ServerProcess server(
        {folder.path(), {}, {{"KOVANTA_LOCAL_TOKEN", ""}, {"MAIL_DRY_RUN", "true"}}, true});
    auto res = server.client(false)->Get("/api/bootstrap", {{"Authorization", "Bearer "}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    const auto log = read_file(folder.path() / "server.log");
    EXPECT_NE(
        log.find("[WARNING] kovanta: MAIL_DRY_RUN が有効です（メールは実際には送信されません）"),
        std::string::npos);
}

TEST(Lifecycle, MissingSecretFailsBeforeThePortOpens) {
    TempFolder folder;
    ServerProcess server({folder.path(), {}, {{"SECRET_KEY", ""}}, false});
    const auto status = server.process().wait_exit(std::chrono::seconds(10));
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(server.process().output().find("SECRET_KEY"), std::string::npos);
    EXPECT_FALSE(server.wait_ready(std::chrono::milliseconds(100)));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "secret.key"));  // the file is still made
}

TEST(Lifecycle, PortInUseEndsWithAReason) {
    TempFolder folder;
    ServerProcess first({folder.path() / "a", {}, {}, true});
    ChildProcess second({{kServerBinary, "--port", std::to_string(first.port()), "--data-dir",
                          (folder.path() / "b").string()},
                         {{"KOVANTA_LOCAL_TOKEN", "x"}, {"WORKER_ENABLED", "false"}}});
    const auto status = second.wait_exit(std::chrono::seconds(10));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_NE(read_file(folder.path() / "b" / "server.log")
                  .find("[ERROR] kovanta: ポート " + std::to_string(first.port())),
              std::string::npos);
}

TEST(Lifecycle, CommandLine) {
    TempFolder folder;
    const auto dir = folder.path().string();
    const struct {
        std::vector<std::string> args;
        bool ok;
        const char* shows;
    } cases[] = {
        {{"--help"}, true, "Kovanta アプリ内サーバー"},
        {{"--help"}, true, "このプロセス（アプリ）が終了したらサーバーも終了する"},
        {{"--help"}, true, "残すバックアップの数"},
        {{"--no-such-option"}, false, "--parent-pid"},
        {{"--port", "eighty"}, false, "--data-dir"},
        {{"--backup", "--keep", "-1", "--data-dir", dir}, false, "--keep"},
    };
    for (const auto& c : cases) {
        ChildOptions options{{kServerBinary}, {}};
        options.args.insert(options.args.end(), c.args.begin(), c.args.end());
        const auto result = run_to_end(options);
        EXPECT_EQ(result.status == 0, c.ok) << c.args.front() << "\n" << result.output;
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << result.output;
    }
}

TEST(Lifecycle, ParentWatch) {
    TempFolder folder;
    // A parent that has already ended: the first test is immediate.
    ChildProcess ended({{"/bin/true"}, {}});
    ended.wait_exit(std::chrono::seconds(5));
    ServerProcess orphan(
        {folder.path() / "a", {"--parent-pid", std::to_string(ended.pid())}, {}, false});
    EXPECT_EQ(orphan.process().wait_exit(std::chrono::seconds(5)), 0);

    // A live parent: the server runs, then ends within about two seconds after it.
    ChildProcess parent({{"/bin/sleep", "60"}, {}});
    ServerProcess child(
        {folder.path() / "b", {"--parent-pid", std::to_string(parent.pid())}, {}, true});
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(child.process().running());
    parent.kill_now(SIGKILL);
    parent.wait_exit(std::chrono::seconds(5));
    EXPECT_EQ(child.process().wait_exit(std::chrono::milliseconds(3500)), 0);
    EXPECT_NE(read_file(folder.path() / "b" / "server.log")
                  .find("[INFO] kovanta: アプリが終了したためサーバーを終了します"),
              std::string::npos);
}

// The state letter of the process ('Z' once it has ended but is not yet reaped); 0 when gone.
char process_state(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto end_of_name = stat.rfind(") ");
    return end_of_name == std::string::npos ? '\0' : stat[end_of_name + 2];
}

// Waits up to 5 s for the process to have ended.
bool ends(long pid) {
    for (int i = 0; i < 50; ++i) {
        const char state = process_state(pid);
        if (state == '\0' || state == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The shell ended, but its process id stays taken (here by its unreaped remains, as by a new
// process that got the id): the server goes by its real parent, not by the id.
TEST(Lifecycle, ParentWatchIsNotFooledByTheShellsIdLivingOn) {
    TempFolder folder;
    const auto data = folder.path() / "data";
    // The "shell" starts the server with its own id, waits until it serves, and ends.
    ChildProcess shell(
        {{"/bin/sh", "-c",
          "\"$0\" --port \"$1\" --data-dir \"$2\" --parent-pid $$ >/dev/null 2>&1 &"
          "echo $!;"
          "for i in $(seq 100); do"
          "  grep -q 'サーバーを開始しました' \"$2/server.log\" 2>/dev/null && exit 0;"
          "  sleep 0.1;"
          "done; exit 1",
          kServerBinary, std::to_string(kovanta::testing::free_port()), data.string()},
         {{"KOVANTA_LOCAL_TOKEN", kTestToken}, {"WORKER_ENABLED", "false"}}});
    ASSERT_TRUE(ends(shell.pid()));
    ASSERT_EQ(process_state(shell.pid()), 'Z');
    ASSERT_EQ(::kill(shell.pid(), 0), 0) << "its id is still taken";
    const long server = std::stol(shell.output());

    EXPECT_TRUE(ends(server)) << read_file(data / "server.log");
    if (process_state(server) != '\0') ::kill(static_cast<pid_t>(server), SIGKILL);
    EXPECT_EQ(shell.wait_exit(std::chrono::seconds(1)), 0);
}

}  // namespace
}  // namespace itest
