/*
 * Builds the list of service commands; revealing and opening share one SystemOpener.
 */
#include "services/service_commands.hpp"

#include <memory>

#include "services/downloads/download_command.hpp"
#include "services/downloads/download_folder.hpp"
#include "services/opener/opener_commands.hpp"
#include "services/updates/update_commands.hpp"

namespace shell {

std::vector<Command> service_commands(const std::string& program_version) {
    auto opener = std::make_shared<SystemOpener>();
    // Fixes the program folder before any update moves it.
    update_settings_from_environment(program_version);
    // Holds its own copy of the version, since the reference parameter may be gone when a handler
    // runs, and reads the environment anew on each call.
    auto settings = [program_version] { return update_settings_from_environment(program_version); };
    return {
        save_download_command(download_folder), reveal_file_command(opener, download_folder),
        open_external_command(opener),          check_update_command(settings),
        install_update_command(settings),
    };
}

}  // namespace shell
