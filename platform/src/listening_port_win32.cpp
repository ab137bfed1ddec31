// The TCP listener tables with their owning process ids (IP Helper, linked with Iphlpapi.lib).
#include <iphlpapi.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <vector>

#include "platform/listening_port.hpp"

namespace platform {
namespace {

// The whole table of `family`, or an empty buffer when the system does not give it.
std::vector<unsigned char> listener_table(ULONG family) {
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD result = ::GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size,
                                                   FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (result == NO_ERROR) return buffer;
        if (result != ERROR_INSUFFICIENT_BUFFER) break;
        buffer.resize(size);  // the table may grow between the two calls
    }
    return {};
}

// Adds what one listener means for the verdict.
void count(DWORD owner, ProcessId pid, bool& mine, bool& other) {
    if (static_cast<ProcessId>(owner) == pid)
        mine = true;
    else
        other = true;
}

}  // namespace

PortListener port_listener(int port, ProcessId pid) {
    const auto v4 = listener_table(AF_INET);
    const auto v6 = listener_table(AF_INET6);
    if (v4.empty() || v6.empty()) return PortListener::kOther;
    bool mine = false;
    bool other = false;
    const auto* table4 = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4.data());
    for (DWORD i = 0; i < table4->dwNumEntries; ++i) {
        const auto& row = table4->table[i];
        const DWORD address = ntohl(row.dwLocalAddr);
        if (ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        if (address == INADDR_LOOPBACK || address == INADDR_ANY)
            count(row.dwOwningPid, pid, mine, other);
    }
    static const unsigned char kAny[16] = {};
    static const unsigned char kMappedLoopback[16] = {0, 0, 0,    0,    0,   0, 0, 0,
                                                      0, 0, 0xff, 0xff, 127, 0, 0, 1};
    const auto* table6 = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6.data());
    for (DWORD i = 0; i < table6->dwNumEntries; ++i) {
        const auto& row = table6->table[i];
        if (ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        if (std::memcmp(row.ucLocalAddr, kAny, 16) == 0 ||
            std::memcmp(row.ucLocalAddr, kMappedLoopback, 16) == 0) {
            count(row.dwOwningPid, pid, mine, other);
        }
    }
    if (other) return PortListener::kOther;
    return mine ? PortListener::kProcess : PortListener::kNone;
}

}  // namespace platform
