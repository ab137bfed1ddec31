#include "app/server_launch.hpp"

#include <exception>
#include <fstream>

#include "app/server_proof.hpp"
#include "platform/environment.hpp"
#include "platform/folders.hpp"
#include "platform/local_time.hpp"
#include "platform/process.hpp"
#include "services/app_identity.hpp"

namespace shell {

namespace fs = std::filesystem;

namespace {

fs::path identity_folder() {
    const auto local = platform::get_env("LOCALAPPDATA");
    const fs::path base =
        local && !local->empty() ? fs::path(*local) : platform::local_app_data_fallback();
    if (!base.is_absolute()) {
        throw std::runtime_error(
            "ユーザーのデータフォルダが分かりません（XDG_DATA_HOME も HOME も設定されていません）");
    }
    return base / std::string(kAppIdentifier);
}

// Nobody sees the error stream of a program started from the desktop; the same line goes to a
// file the user (or support) can find. Best effort: a blocked folder blocks this too.
void log_line(const std::string& line) {
    try {
        std::ofstream log(identity_folder() / "shell.log", std::ios::app);
        log << platform::format_local(std::chrono::system_clock::now(), "%Y-%m-%d %H:%M:%S") << ' '
            << line << '\n';
    } catch (const std::exception&) {
    }
}

void report(std::ostream& errors, const std::string& line) {
    errors << line << std::endl;
    log_line(line);
}

void report(std::ostream& errors, std::string_view prefix, const std::exception& error) {
    report(errors, std::string(prefix) + error.what());
}

// The start hook's every way out settles the process state, so a waiting `local_server` learns
// that no server is coming.
class SettleOnExit {
  public:
    explicit SettleOnExit(ServerProcess& process) : process_(process) {}
    ~SettleOnExit() { process_.settle(); }
    SettleOnExit(const SettleOnExit&) = delete;
    SettleOnExit& operator=(const SettleOnExit&) = delete;

  private:
    ServerProcess& process_;
};

}  // namespace

fs::path server_program() { return platform::program_file().parent_path() / "kovanta-server"; }

fs::path server_data_folder() { return identity_folder() / "server"; }

std::vector<std::string> server_arguments(const fs::path& data_folder, long long shell_pid) {
    return {"--port",       std::to_string(kServerPort), "--data-dir", data_folder.string(),
            "--parent-pid", std::to_string(shell_pid)};
}

void start_server(const LocalServer& server, ServerProcess& process, std::ostream& errors) {
    const SettleOnExit settle(process);
    fs::path program;
    fs::path data_folder;
    try {
        program = server_program();
    } catch (const std::exception& e) {
        return report(errors, kServerNotFound, e);
    }
    try {
        data_folder = server_data_folder();
    } catch (const std::exception& e) {
        return report(errors, kDataFolderUnknown, e);
    }
    try {
        fs::create_directories(data_folder);
    } catch (const std::exception& e) {
        return report(errors, kDataFolderNotCreated, e);
    }
    try {
        process.store(platform::GroupChild::spawn(
            {program,
             server_arguments(data_folder, platform::current_process_id()),
             {{"KOVANTA_LOCAL_TOKEN", server.token}}}));
    } catch (const std::exception& e) {
        return report(errors, kServerNotStarted, e);
    }
}

bool vouch_for_server(const ServerProcess& process, std::ostream& errors) {
    switch (prove_own_server(process, kServerPort, kServerProofLimit)) {
        case ServerProof::kOurs:
            return true;
        case ServerProof::kStranger:
            report(errors, std::string(kPortTaken) + std::to_string(kServerPort));
            return false;
        case ServerProof::kNoServer:
            return false;
    }
    return false;
}

void stop_server(ServerProcess& process) {
    // The server gets a moment to finish a write before the group is forced: every change is
    // committed when made, but a request half way through its transaction is better finished.
    if (auto child = process.take()) child->stop_group(kServerStopGrace);
}

}  // namespace shell
