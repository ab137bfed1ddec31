#pragma once
// The shell's own commands: `local_server` (the server's address and this launch's token) and
// `restart_app` (end the window, the server with it, and start the program anew).
#include <atomic>
#include <functional>
#include <vector>

#include "app/local_server.hpp"
#include "bridge/command.hpp"

namespace shell {

// `request_restart` runs on the command's worker thread; it must hand the quit to the window
// thread. `server` must outlive every command call.
std::vector<Command> shell_commands(const LocalServer& server,
                                    std::function<void()> request_restart);

}  // namespace shell
