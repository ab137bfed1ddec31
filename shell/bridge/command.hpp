#pragma once
// One command the page may call through the shell's bridge (`window.__KOVANTA_SHELL__.invoke`).
//
// The window host runs every handler on a worker thread, never on the window's thread, so a handler
// may block (write a file, download an update). Handlers must therefore be safe to run beside each
// other. The reply settles the page's promise: `value` resolves it, `error` (a Japanese text the
// interface shows as it stands) rejects it. `events` delivers progress events to the page, in
// order, before the reply.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

struct CommandReply {
    bool ok = true;
    nlohmann::json value;  // null when the command returns nothing
    std::string error;

    static CommandReply success(nlohmann::json value = nullptr) {
        return {true, std::move(value), {}};
    }
    static CommandReply failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

using EventSink = std::function<void(const nlohmann::json& event)>;
using CommandHandler =
    std::function<CommandReply(const nlohmann::json& args, const EventSink& events)>;

struct Command {
    std::string name;
    CommandHandler handler;
};

}  // namespace shell
