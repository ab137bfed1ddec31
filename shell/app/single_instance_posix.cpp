#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "app/single_instance.hpp"
#include "platform/environment.hpp"
#include "services/app_identity.hpp"

namespace shell {

namespace {

constexpr char kRaise[] = "raise\n";

// Where the name lives. In the user's private runtime folder when there is one: only this user
// can create a socket there, so nobody else can take the name first. Otherwise an abstract name
// (starts with a NUL byte, not NUL-terminated), which any local user could bind before us.
struct Endpoint {
    sockaddr_un address{};
    socklen_t length = 0;
    std::string path;  // empty for an abstract name
};

bool private_folder(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

Endpoint endpoint_for(const std::string& name) {
    Endpoint endpoint;
    endpoint.address.sun_family = AF_UNIX;
    const auto runtime = platform::get_env("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && private_folder(*runtime)) {
        const std::string path = *runtime + "/" + name + ".sock";
        if (path.size() < sizeof endpoint.address.sun_path) {
            std::memcpy(endpoint.address.sun_path, path.c_str(), path.size() + 1);
            endpoint.length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
            endpoint.path = path;
            return endpoint;
        }
    }
    const size_t length = std::min(name.size(), sizeof endpoint.address.sun_path - 1);
    std::memcpy(endpoint.address.sun_path + 1, name.data(), length);
    endpoint.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    return endpoint;
}

const sockaddr* as_sockaddr(const Endpoint& endpoint) {
    return reinterpret_cast<const sockaddr*>(&endpoint.address);
}

int new_socket() {
    // Close-on-exec: a restart execs the new program, which must be able to claim the name.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    return fd;
}

// A socket for asking: its connect gives up after a moment, since a holder that never accepts
// (another user's, or a hung one) would otherwise block it once the backlog is full.
int asking_socket() {
    const int fd = new_socket();
    timeval timeout{0, 500'000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

// Abstract names carry no file permissions: whoever is at the other end must be this user.
// Checked for socket files too, as a second fence.
bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::string SingleInstance::default_name() {
    return std::string(kAppIdentifier) + ".single-instance." + std::to_string(::getuid());
}

namespace {

// A socket file outlives a process that crashed or exec'd. It is stale when nobody accepts on it.
bool stale(const Endpoint& endpoint) {
    const int probe = asking_socket();
    const bool refused = ::connect(probe, as_sockaddr(endpoint), endpoint.length) != 0 &&
                         (errno == ECONNREFUSED || errno == ENOENT);
    ::close(probe);
    return refused;
}

bool bind_and_listen(int fd, const Endpoint& endpoint) {
    return ::bind(fd, as_sockaddr(endpoint), endpoint.length) == 0 && ::listen(fd, 8) == 0;
}

// Serialises launches that find a stale file: without it one launch could remove the socket
// another has just bound, and both would hold the name.
class FolderLock {
  public:
    explicit FolderLock(const std::string& path)
        : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& name) {
    const auto endpoint = endpoint_for(name);
    const int fd = new_socket();
    bool claimed = false;
    if (endpoint.path.empty()) {
        claimed = bind_and_listen(fd, endpoint);
    } else {
        FolderLock lock(endpoint.path);
        claimed = bind_and_listen(fd, endpoint);
        if (!claimed && errno == EADDRINUSE && stale(endpoint)) {
            ::unlink(endpoint.path.c_str());
            claimed = bind_and_listen(fd, endpoint);
        }
    }
    if (!claimed) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd));
}

bool SingleInstance::hand_over(const std::string& name) {
    const auto endpoint = endpoint_for(name);
    const int fd = asking_socket();
    bool sent = ::connect(fd, as_sockaddr(endpoint), endpoint.length) == 0 && same_user(fd) &&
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
            // Only the request text raises the window: a launch that merely checks whether the
            // name is alive connects and closes without a word.
            char buffer[16];
            timeval timeout{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            const bool asked = got == static_cast<ssize_t>(sizeof kRaise - 1) &&
                               std::memcmp(buffer, kRaise, sizeof kRaise - 1) == 0;
            const bool ours = same_user(client);
            ::close(client);
            if (asked && ours) on_raise();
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
    // Also when an abstract name is held by another user's process, which is never handed over to.
    throw std::runtime_error("起動中の Kovanta に切り替えられません");
}

}  // namespace shell
