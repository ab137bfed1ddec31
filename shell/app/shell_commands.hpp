#pragma once
// The shell's own commands: `local_server` (the server's address and this launch's token, given
// only once `vouch_for_server` has proven that the server answering on the port is ours) and
// `restart_app` (end the window, the server with it, and start the program anew).
#include <atomic>
#include <functional>
#include <vector>

#include "app/local_server.hpp"
#include "bridge/command.hpp"

namespace shell {

// The refusal of `local_server` when the server is not proven.
inline constexpr const char* kServerNotProven = "アプリ内サーバーを確認できません";

// `vouch_for_server` and `request_restart` run on the command's worker thread (the first may
// block while the server starts); the second must hand the quit to the window thread. `server`
// must outlive every command call.
std::vector<Command> shell_commands(const LocalServer& server,
                                    std::function<bool()> vouch_for_server,
                                    std::function<void()> request_restart);

}  // namespace shell
