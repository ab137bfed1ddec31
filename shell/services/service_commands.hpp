#pragma once
// The shell's commands that stand on their own services: saving downloads, revealing a saved file,
// opening outside addresses and the update check and installation. The window host adds its own
// (`local_server`, `restart_app`).
#include <string>
#include <vector>

#include "bridge/command.hpp"

namespace shell {

// save_download, reveal_file, open_external, check_update, install_update for the program of
// `program_version` (MAJOR.MINOR.PATCH, what updates are compared with). Call once at start-up:
// it notes the program's folder, which the updater must know before an update moves the files.
// The handlers may run on any worker thread, beside each other.
std::vector<Command> service_commands(const std::string& program_version);

}  // namespace shell
