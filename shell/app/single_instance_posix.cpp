#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "app/single_instance.hpp"
#include "services/app_identity.hpp"

namespace shell {

namespace {

constexpr char kRaise[] = "raise\n";

// Abstract names start with a NUL byte and are not NUL-terminated.
socklen_t abstract_address(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int new_socket() {
    // Close-on-exec: a restart execs the new program, which must be able to claim the name.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    return fd;
}

// Abstract names carry no file permissions: whoever is at the other end must be this user.
bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::string SingleInstance::default_name() {
    return std::string(kAppIdentifier) + ".single-instance." + std::to_string(::getuid());
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& name) {
    const int fd = new_socket();
    sockaddr_un address;
    const socklen_t length = abstract_address(name, address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd));
}

bool SingleInstance::hand_over(const std::string& name) {
    const int fd = new_socket();
    sockaddr_un address;
    const socklen_t length = abstract_address(name, address);
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                same_user(fd) &&
                ::send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == sizeof kRaise - 1;
    ::close(fd);
    return sent;
}

void SingleInstance::listen(std::function<void()> on_raise) {
    // The listener lives as long as the process; it blocks in accept and is never joined.
    std::thread([fd = fd_, on_raise = std::move(on_raise)] {
        for (;;) {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            // Any connection is a request to come forward; the text is read only so the sender
            // never sees a reset.
            char buffer[16];
            timeval timeout{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            (void)::recv(client, buffer, sizeof buffer, 0);
            const bool ours = same_user(client);
            ::close(client);
            if (ours) on_raise();
        }
    }).detach();
}

SingleInstance::~SingleInstance() {
    // The listener thread may still block in accept on fd_; shutting down wakes it.
    ::shutdown(fd_, SHUT_RDWR);
}

std::unique_ptr<SingleInstance> claim_or_hand_over(const std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (auto instance = SingleInstance::claim(name)) return instance;
        if (SingleInstance::hand_over(name)) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Also when the name is held by another user's process, which is never handed over to.
    throw std::runtime_error("起動中の Kovanta に切り替えられません");
}

}  // namespace shell
