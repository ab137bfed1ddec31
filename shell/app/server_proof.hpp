#pragma once
// Before the page receives the launch token, the shell proves that the process answering on the
// server's port is the child it started (platform/listening_port.hpp): on a computer shared by
// several people another user may hold the port first, and would then receive the token and
// answer the interface.
#include <chrono>

#include "app/server_process.hpp"

namespace shell {

enum class ServerProof {
    kOurs,      // the started child, and nobody else, listens on the port
    kStranger,  // another process listens on it
    kNoServer,  // no server was started, it ended, or it did not listen within the time limit
};

// Waits until the started server listens on 127.0.0.1:`port`, checking every 100 ms, at most
// `time_limit`. Blocks: call on a command's worker thread.
ServerProof prove_own_server(const ServerProcess& process, int port,
                             std::chrono::milliseconds time_limit);

}  // namespace shell
