// kovanta-server: the local server the desktop shell starts, and the backup command.
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/application.hpp"
#include "app/entry/backup.hpp"
#include "app/entry/data_folder.hpp"
#include "app/entry/logging.hpp"
#include "app/entry/parent_watch.hpp"
#include "app/entry/test_hooks_notice.hpp"
#include "platform/environment.hpp"
#include "platform/threads.hpp"

namespace {

struct Options {
    int port = 8766;
    std::string data_dir;
    bool backup = false;
    int keep = 14;
    long long parent_pid = 0;
};

int run_backup(const std::filesystem::path& data_dir, int keep) {
    try {
        const auto file = kovanta::backup(data_dir, keep);
        if (platform::has_stdout()) std::cout << "backup: " << file.string() << std::endl;
        return 0;
    } catch (const kovanta::NoDatabaseError& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "バックアップに失敗しました: " << e.what() << std::endl;
        return 2;
    }
}

// Carries a stop request (Ctrl+C, SIGTERM) from its own thread to the application, whenever it
// comes: before the application exists it is kept, and while the application lives it is passed
// on until serving has ended, since a stop that lands just before the listen loop begins would
// otherwise be lost.
class StopRelay {
  public:
    void request() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                requested_ = true;
                if (app_ == nullptr || app_->finished_serving()) return;
                app_->stop();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // True when a stop was requested already; from now on requests reach `app`.
    bool attach(kovanta::Application* app) {
        std::lock_guard lock(mutex_);
        app_ = app;
        return requested_;
    }

  private:
    std::mutex mutex_;  // guards app_ and requested_
    kovanta::Application* app_ = nullptr;
    bool requested_ = false;
};

int serve(const Options& options, const std::filesystem::path& data_dir) {
    const std::string secret = kovanta::ensure_secret_file(data_dir);
    kovanta::fill_environment(data_dir, options.port, secret);
    kovanta::configure_logging(data_dir / "server.log", platform::stdout_is_terminal());
    kovanta::log_ignored_test_hooks();

    static StopRelay relay;  // outlives every thread that may call it
    platform::on_stop_request([] { relay.request(); });
    if (options.parent_pid != 0) kovanta::start_parent_watch(options.parent_pid);

    std::unique_ptr<kovanta::Application> app;
    try {
        app = std::make_unique<kovanta::Application>(kovanta::load_settings());
        app->startup();
    } catch (const std::exception& e) {
        spdlog::error("起動できません: {}", e.what());
        std::cerr << "起動できません: " << e.what() << std::endl;
        return 1;
    }
    if (!app->bind(options.port)) {
        spdlog::error(
            "ポート {} で待ち受けできません（他のプログラムが使用している可能性があります）",
            options.port);
        return 1;
    }
    spdlog::info("Kovanta サーバーを開始しました: http://127.0.0.1:{}", options.port);
    if (!relay.attach(app.get())) app->serve();
    relay.attach(nullptr);
    spdlog::info("Kovanta サーバーを終了しました");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Kovanta アプリ内サーバー", "kovanta-server"};
    cli.add_option("--port", options.port);
    cli.add_option("--data-dir", options.data_dir);
    cli.add_flag("--backup", options.backup, "バックアップだけ実行して終了");
    cli.add_option("--keep", options.keep, "残すバックアップの数")->check(CLI::NonNegativeNumber);
    cli.add_option("--parent-pid", options.parent_pid,
                   "このプロセス（アプリ）が終了したらサーバーも終了する");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << e.what() << "\n" << cli.help();
        return e.get_exit_code() != 0 ? e.get_exit_code() : 2;
    }

    const std::filesystem::path data_dir = options.data_dir.empty()
                                               ? kovanta::default_data_dir()
                                               : std::filesystem::path(options.data_dir);
    std::filesystem::create_directories(data_dir);

    if (options.backup) return run_backup(data_dir, options.keep);
    return serve(options, data_dir);
}
