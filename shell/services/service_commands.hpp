#pragma once
// The shell's commands that stand on their own services: saving downloads, revealing a saved file,
// opening outside addresses and the update check and installation. The window host adds its own
// (`local_server`, `restart_app`).
#include <vector>

#include "bridge/command.hpp"

namespace shell {

std::vector<Command> service_commands();

}  // namespace shell
