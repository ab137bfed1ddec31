// kovanta-batch: collection, enrichment and message writing from config.yaml, in one run.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <optional>

#include "batch_logging.hpp"
#include "batch_options.hpp"
#include "batch_run.hpp"
#include "leadgen/config/load_config.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/sleep.hpp"
#include "platform/threads.hpp"
#include "stop_signal.hpp"

namespace {

using kovanta::batch::BatchOptions;

// An option left out stays nullopt instead of turning into an empty path, so load_config can tell
// the two apart.
std::optional<std::filesystem::path> as_path(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::filesystem::path(*text);
}

// Returns -1 when main should go on, else the exit code. Help yields 0, which main's `code >= 0`
// test also takes as the end of the run.
int parse(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
        return -1;
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so it must be caught first; otherwise asking for
        // help would end with kExitConfigError.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return kovanta::batch::kExitConfigError;  // a usage error, as for a bad configuration
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Lives past main: the stop-request thread may still hold it while the process ends.
    static kovanta::batch::StopSignal stop;
    platform::on_stop_request([] { stop.request(); });  // before any other thread starts
    // Named, so that it lasts until main returns; a temporary would be gone after this statement.
    leadgen::ScopedSleepFunction pauses([](double seconds) { stop.sleep(seconds); });
    kovanta::batch::setup_console_logging();
    // Looked up on each use: setup_logging registers a new "batch" logger, so a pointer taken
    // before it would still refer to the earlier one.
    const auto log = [] { return leadgen::get_logger("batch"); };

    CLI::App cli{kovanta::batch::kProgramDescription, "kovanta-batch"};
    BatchOptions options;
    kovanta::batch::add_batch_options(cli, options);
    if (const int code = parse(cli, argc, argv); code >= 0) return code;

    leadgen::AppConfig config;
    try {
        config = leadgen::load_config(as_path(options.config_path), as_path(options.env_path));
        // Comes after loading, so that a given option wins over the file.
        kovanta::batch::apply_options(config, options);
    } catch (const leadgen::ConfigError& e) {
        log()->critical("設定エラー: {}", e.what());
        return kovanta::batch::kExitConfigError;
    }

    try {
        // A failure here does not end the run, because setup_logging installs the console output
        // before it touches the folder.
        kovanta::batch::setup_logging(config.resolve_path(config.run.log_dir),
                                      config.run.log_level);
    } catch (const std::exception& e) {
        log()->error("ログファイルを開けません（コンソールにのみ出力します）: {}", e.what());
    }
    log()->info("=== パイプライン開始: {} / {} ===", config.my_company.name(),
                config.my_company.service_name());

    try {
        return kovanta::batch::run_batch(config, stop);
    } catch (const std::exception& e) {
        log()->error("致命的なエラーで終了しました\n{}", e.what());
    } catch (...) {
        log()->error("致命的なエラーで終了しました");
    }
    return kovanta::batch::kExitError;
}
