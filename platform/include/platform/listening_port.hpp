#pragma once
// Who listens on a local TCP port. The shell hands its server's token to the page only once it
// knows that the process answering on the server's port is the child it started: on a computer
// shared by several people, anyone may take a free port first.
#include "platform/process.hpp"

namespace platform {

enum class PortListener {
    kNone,     // nobody listens yet
    kProcess,  // the given process, and nobody else
    kOther,    // someone else (also alongside the given process), or the system would not say
};

// Who accepts connections to 127.0.0.1:`port` (listeners on 127.0.0.1 and on every address, IPv4
// and IPv6), compared with the process `pid`. Linux: the listening sockets of /proc/net/tcp and
// /proc/net/tcp6 against the sockets among the process's open files (/proc/<pid>/fd), so only a
// process of the same user can be proven. Windows: the owning process of each row of the TCP
// listener tables. Any thread.
PortListener port_listener(int port, ProcessId pid);

}  // namespace platform
