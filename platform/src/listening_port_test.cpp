#include "platform/listening_port.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "testing/free_port.hpp"

namespace {

using platform::PortListener;

// A socket of this process listening on `address`:`port` (IPv4 or IPv6 text) while it lives.
class Listener {
  public:
    Listener(const char* address, int port) {
        const bool v6 = std::string(address).find(':') != std::string::npos;
        fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Large enough and suitably aligned for either address family.
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (v6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(static_cast<uint16_t>(port));
            ::inet_pton(AF_INET6, address, &a->sin6_addr);
            length = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&storage);
            a->sin_family = AF_INET;
            a->sin_port = htons(static_cast<uint16_t>(port));
            ::inet_pton(AF_INET, address, &a->sin_addr);
            length = sizeof *a;
        }
        // A failure is only recorded, since a constructor cannot use ASSERT_TRUE; each test checks
        // listening() before it relies on the socket.
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
                     ::listen(fd_, 1) == 0;
    }
    ~Listener() { ::close(fd_); }
    bool listening() const { return listening_; }

  private:
    int fd_ = -1;
    bool listening_ = false;
};

TEST(PortListener, NamesTheOwnerOfEveryListenerThatLoopbackReaches) {
    const auto self = platform::current_process_id();
    const auto parent = static_cast<platform::ProcessId>(::getppid());
    for (const char* address : {"127.0.0.1", "0.0.0.0", "::", "::ffff:127.0.0.1"}) {
        SCOPED_TRACE(address);
        const int port = kovanta::testing::free_port();
        EXPECT_EQ(platform::port_listener(port, self), PortListener::kNone);
        const Listener listener(address, port);
        ASSERT_TRUE(listener.listening());
        EXPECT_EQ(platform::port_listener(port, self), PortListener::kProcess);
        EXPECT_EQ(platform::port_listener(port, parent), PortListener::kOther);
    }
}

TEST(PortListener, AListenerThatLoopbackDoesNotReachIsNobody) {
    const int port = kovanta::testing::free_port();
    // This address appears in the table as 0200007F, which is not among the addresses that count,
    // so the answer is kNone although the port has a listener.
    const Listener listener("127.0.0.2", port);
    ASSERT_TRUE(listener.listening());
    EXPECT_EQ(platform::port_listener(port, platform::current_process_id()), PortListener::kNone);
}

}  // namespace
