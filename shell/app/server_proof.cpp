/*
 * Polls the port until its listener is known or waiting has become pointless. Each round takes a
 * fresh snapshot of the process state, so a child stored after the wait began, or taken out by the
 * exit, is noticed.
 */
#include "app/server_proof.hpp"

#include <thread>

#include "platform/listening_port.hpp"

namespace shell {

ServerProof prove_own_server(const ServerProcess& process, int port,
                             std::chrono::milliseconds time_limit) {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    while (true) {
        const auto state = process.state();
        if (state.pid) {
            switch (platform::port_listener(port, *state.pid)) {
                case platform::PortListener::kProcess:
                    return ServerProof::kOurs;
                case platform::PortListener::kOther:
                    return ServerProof::kStranger;
                case platform::PortListener::kNone:
                    // Nobody listens yet: a live child may still be starting, a dead one never
                    // will.
                    if (!platform::process_alive(*state.pid)) return ServerProof::kNoServer;
                    break;
            }
        } else if (state.settled) {
            return ServerProof::kNoServer;
        }
        // Tested after the look at the port, so even a zero limit gets one look.
        if (std::chrono::steady_clock::now() >= deadline) return ServerProof::kNoServer;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace shell
