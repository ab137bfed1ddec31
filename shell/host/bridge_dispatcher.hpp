#pragma once
// The shell's side of the page's `window.__KOVANTA_SHELL__.invoke`: checks one message from the
// page, runs the named command's handler on a worker thread of its own and hands its events and
// reply to the host, which delivers them to the page on the window thread. Bad input from the page
// is answered with a Japanese error; it never reaches a handler or stops the window.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/command.hpp"

namespace shell {

// Upper bound of one message (a download's bytes arrive as a JSON array of numbers).
inline constexpr std::size_t kMaxBridgeMessageBytes = 64u * 1024u * 1024u;

// How the host delivers results. Called on the handler's worker thread (or on the calling thread
// for an error found before a handler runs): the host moves them to the window thread, keeping
// their order. `id` is the call's id as the page sent it.
struct BridgeReplies {
    std::function<void(const std::string& id, const nlohmann::json& event)> event;
    std::function<void(const std::string& id, const CommandReply& reply)> reply;
};

class BridgeDispatcher {
  public:
    // Before the first dispatch. A later command of the same name replaces the earlier one.
    void add(Command command);

    // One message: the JSON text {"id": text, "command": text, "args": object or null}. A message
    // without a usable id cannot be answered and is dropped (false); every other message is
    // answered exactly once through `replies`. Window thread.
    bool dispatch(std::string_view message, const BridgeReplies& replies) const;

  private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;  // read-only once dispatching
};

}  // namespace shell
