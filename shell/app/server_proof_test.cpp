/*
 * Runs the proof against real processes and a real loopback port, one block for each way it can
 * end. Python children stand in for the server, and the test process itself plays the stranger.
 * The blocks share one port number, so each must release it before the next begins.
 */
#include "app/server_proof.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/free_port.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

// A child that listens on 127.0.0.1:port when asked to, else sleeps.
std::unique_ptr<platform::GroupChild> child(int port, bool listens) {
    const std::string code = listens
                                 ? "import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1'," +
                                       std::to_string(port) + "))\ns.listen()\ntime.sleep(60)"
                                 : "import time\ntime.sleep(60)";
    return platform::GroupChild::spawn({"/usr/bin/python3", {"-c", code}, {}});
}

// This test process holding the port: a stranger to the child.
int listen_here(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // not inherited by the child
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    return fd;
}

TEST(ProveOwnServer, OnlyTheStartedChildListeningIsOurs) {
    const int port = kovanta::testing::free_port();
    {
        ServerProcess process;
        // Python needs a moment to start, so the first rounds may find no listener and the proof
        // has to keep polling.
        process.store(child(port, true));
        process.settle();
        EXPECT_EQ(prove_own_server(process, port, 10s), ServerProof::kOurs);
        // A grace of zero skips the wait for a clean end; the port must be free before listen_here
        // binds it below.
        process.take()->stop_group(0ms);
    }
    {
        const int stranger = listen_here(port);
        ServerProcess process;
        process.store(child(port, false));
        process.settle();
        // The child is alive but silent. The listener's identity decides, so the answer comes
        // without using up the 10 s.
        EXPECT_EQ(prove_own_server(process, port, 10s), ServerProof::kStranger);
        process.take()->stop_group(0ms);
        ::close(stranger);
    }
    {
        ServerProcess process;  // the child never listens
        process.store(child(port, false));
        process.settle();
        // The sleeping child stays alive, so only the time limit ends this wait, after about three
        // pauses of 100 ms.
        EXPECT_EQ(prove_own_server(process, port, 300ms), ServerProof::kNoServer);
        process.take()->stop_group(0ms);
    }
    {
        ServerProcess process;  // the start hook found no server to start
        process.settle();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(prove_own_server(process, port, 10s), ServerProof::kNoServer);
        // The bound lies well under the 10 s limit, so waiting the limit out would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "no wait for what cannot come";
    }
}

}  // namespace
}  // namespace shell
