#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/listening_port.hpp"

namespace platform {
namespace {

constexpr const char* kListenState = "0A";

// Local addresses in the kernel's table form (32-bit words in host order, as hexadecimal) that a
// connection to 127.0.0.1 reaches: 127.0.0.1 and the wildcard, also as IPv6 sockets.
bool reaches_loopback(const std::string& address) {
    static const std::set<std::string> addresses = {"0100007F", "00000000",
                                                    "00000000000000000000000000000000",
                                                    "0000000000000000FFFF00000100007F"};
    return addresses.contains(address);
}

// Inodes of the sockets listening on `port` that 127.0.0.1 reaches; false when a table is missing.
bool listening_inodes(int port, std::set<std::string>& inodes) {
    char port_hex[16];
    std::snprintf(port_hex, sizeof port_hex, "%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        if (!in) return false;
        std::string line;
        std::getline(in, line);  // the column titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                  uid >> timeout >> inode)) {
                continue;
            }
            const auto colon = local.find(':');
            if (state != kListenState || colon == std::string::npos) continue;
            if (local.substr(colon + 1) != port_hex || !reaches_loopback(local.substr(0, colon)))
                continue;
            inodes.insert(inode);
        }
    }
    return true;
}

std::set<std::string> socket_inodes_of(ProcessId pid) {
    std::set<std::string> inodes;
    std::error_code ec;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.starts_with("socket:[") && target.ends_with("]"))
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

}  // namespace

PortListener port_listener(int port, ProcessId pid) {
    std::set<std::string> listening;
    if (!listening_inodes(port, listening)) return PortListener::kOther;
    if (listening.empty()) return PortListener::kNone;
    // Read after the table: a socket that listens has been open since before it did.
    const auto own = socket_inodes_of(pid);
    for (const auto& inode : listening) {
        if (!own.contains(inode)) return PortListener::kOther;
    }
    return PortListener::kProcess;
}

}  // namespace platform
