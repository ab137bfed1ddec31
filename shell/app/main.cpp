// kovanta: the desktop program. One window showing the embedded interface, the local server as a
// child for as long as the window lives.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/launch_token.hpp"
#include "app/local_server.hpp"
#include "app/main_window.hpp"
#include "app/restart.hpp"
#include "app/server_launch.hpp"
#include "app/server_process.hpp"
#include "app/shell_commands.hpp"
#include "app/single_instance.hpp"
#include "host/window_host.hpp"
#include "services/service_commands.hpp"
#include "services/updates/program_swap.hpp"

namespace {

int fail(const std::string& error) {
    std::cerr << "Kovanta の起動に失敗しました: " << error << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const shell::LocalServer server{shell::local_server_url(), shell::make_launch_token()};

    // A second launch hands over to the running one before anything is opened or started.
    std::unique_ptr<shell::SingleInstance> instance;
    try {
        instance = shell::claim_or_hand_over(shell::SingleInstance::default_name());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!instance) return 0;
    // Before an update can swap the program's files (a restart then needs the folder).
    std::filesystem::path program_folder;
    try {
        program_folder = shell::program_folder_at_start();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    // An update cut off halfway leaves old and new files side by side: the old version is put
    // back whole, and when that replaced this very program, the old one is started instead.
    if (!program_folder.empty() &&
        shell::recover_interrupted_swap(program_folder).program_restored) {
        std::cerr << "Kovanta を再起動できません: "
                  << shell::exec_program_again(program_folder, argv) << std::endl;
        return 1;
    }

    shell::ServerProcess server_process;
    std::unique_ptr<shell::WindowHost> host;
    try {
        host = shell::make_window_host(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    shell::WindowHost* window = host.get();

    std::atomic<bool> restart{false};
    const auto vouch = [&server_process] {
        return shell::vouch_for_server(server_process, std::cerr);
    };
    for (auto& command : shell::shell_commands(server, vouch, [&] {
             restart = true;
             window->post([window] { window->quit(); });
         })) {
        host->add_command(std::move(command));
    }
    for (auto& command : shell::service_commands(KOVANTA_PROGRAM_VERSION))
        host->add_command(std::move(command));
    instance->listen([window] { window->post([window] { window->raise_window(); }); });

    host->run(shell::main_window(),
              {[&] { shell::start_server(server, server_process, std::cerr); },
               [&] { shell::stop_server(server_process); }});

    // The single-instance listener may still post to the host from its own thread until the
    // process ends, so the host is never destroyed.
    (void)host.release();
    if (restart) {
        const std::string error = program_folder.empty()
                                      ? "プログラムの場所が分かりません"
                                      : shell::exec_program_again(program_folder, argv);
        std::cerr << "Kovanta を再起動できません: " << error << std::endl;
        return 1;
    }
    return 0;
}
