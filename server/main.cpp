// kovanta-server: the local server the desktop shell starts, and the backup command.
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <iostream>

#include "app/application.hpp"
#include "app/entry/backup.hpp"
#include "app/entry/data_folder.hpp"
#include "app/entry/parent_watch.hpp"
#include "app/logging.hpp"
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

int serve(const Options& options, const std::filesystem::path& data_dir) {
    const std::string secret = kovanta::ensure_secret_file(data_dir);
    kovanta::fill_environment(data_dir, options.port, secret);
    kovanta::configure_logging(data_dir / "server.log", platform::stdout_is_terminal());

    std::unique_ptr<kovanta::Application> app;
    std::atomic<bool> stop_requested{false};
    platform::on_stop_request([&] {
        stop_requested = true;
        if (app) app->stop();
    });
    if (options.parent_pid != 0) kovanta::start_parent_watch(options.parent_pid);

    try {
        app = std::make_unique<kovanta::Application>(kovanta::load_settings());
        app->startup();
    } catch (const std::exception& e) {
        spdlog::error("起動できません: {}", e.what());
        std::cerr << "起動できません: " << e.what() << std::endl;
        return 1;
    }
    if (!app->bind(options.port)) {
        spdlog::error("ポート {} で待ち受けできません（他のプログラムが使用している可能性があります）",
                      options.port);
        return 1;
    }
    spdlog::info("Kovanta サーバーを開始しました: http://127.0.0.1:{}", options.port);
    if (!stop_requested) app->serve();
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

    const std::filesystem::path data_dir =
        options.data_dir.empty() ? kovanta::default_data_dir() : std::filesystem::path(options.data_dir);
    std::filesystem::create_directories(data_dir);

    if (options.backup) return run_backup(data_dir, options.keep);
    return serve(options, data_dir);
}
