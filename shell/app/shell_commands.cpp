/*
 * Builds the shell's commands as closures over the launch's state. `local_server` asks for the
 * proof anew on every call, before the token is put into a reply. `server` is held by reference,
 * while the callbacks are moved into their closures.
 */
#include "app/shell_commands.hpp"

namespace shell {

std::vector<Command> shell_commands(const LocalServer& server,
                                    std::function<bool()> vouch_for_server,
                                    std::function<void()> request_restart) {
    return {
        {"local_server",
         [&server, vouch_for_server = std::move(vouch_for_server)](const nlohmann::json&,
                                                                   const EventSink&) {
             if (!vouch_for_server()) return CommandReply::failure(kServerNotProven);
             return CommandReply::success(to_json(server));
         }},
        {"restart_app",
         [request_restart = std::move(request_restart)](const nlohmann::json&, const EventSink&) {
             request_restart();
             return CommandReply::success();
         }},
    };
}

}  // namespace shell
