#include "services/service_commands.hpp"

#include <memory>

#include "services/downloads/download_command.hpp"
#include "services/downloads/download_folder.hpp"
#include "services/opener/opener_commands.hpp"
#include "services/updates/update_commands.hpp"

namespace shell {

std::vector<Command> service_commands() {
    auto opener = std::make_shared<SystemOpener>();
    update_settings_from_environment();  // fixes the program folder before any update moves it
    return {
        save_download_command(download_folder),
        reveal_file_command(opener, download_folder),
        open_external_command(opener),
        check_update_command(update_settings_from_environment),
        install_update_command(update_settings_from_environment),
    };
}

}  // namespace shell
