#pragma once
// Test helper: a loopback HTTP server whose answers the test writes as raw bytes, for transfers
// kovanta-fakes does not make: a body that trickles in a byte at a time, a compressed body that
// inflates to far more than it weighs. Each connection gets one request, answered on its own
// thread by the handler, then closed. The destructor stops accepting, cuts open connections (so
// a trickling handler ends at its next write) and joins every thread. POSIX only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace leadgen::testing {

// Writes all of `bytes`; false when the peer is gone.
inline bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// `size` bytes of `fill` in gzip form: about a thousandth of the size on the wire.
inline std::string gzip_of_repeated(char fill, std::size_t size) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    const std::string block(64 * 1024, fill);
    std::string out;
    char buffer[16 * 1024];
    for (std::size_t left = size;;) {
        const std::size_t take = std::min(left, block.size());
        left -= take;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            rc = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (left == 0) break;
    }
    deflateEnd(&stream);
    return out;
}

class RawHttpServer {
  public:
    // Called with the connection and the request head (request line and headers).
    using Handler = std::function<void(int fd, const std::string& head)>;

    explicit RawHttpServer(Handler handler) : handler_(std::move(handler)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listen_fd_);
            throw std::runtime_error("RawHttpServer: cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~RawHttpServer() {
        stopping_ = true;
        ::shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
        acceptor_.join();
        {
            std::lock_guard lock(mutex_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& worker : workers_) worker.join();
        ::close(listen_fd_);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    // "http://<host>:<port>"; a host "<name>.localhost" reaches this server as a named site.
    std::string url(std::string_view host = "127.0.0.1") const {
        return "http://" + std::string(host) + ":" + std::to_string(port_);
    }
    int connections() const { return connections_; }

  private:
    void accept_loop() {
        while (!stopping_) {
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) continue;
            if (stopping_) {
                ::close(fd);
                break;
            }
            ++connections_;
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        if (head.find("\r\n\r\n") != std::string::npos) handler_(fd, head);
        std::lock_guard lock(mutex_);
        std::erase(open_, fd);
        ::close(fd);
    }

    Handler handler_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::mutex mutex_;       // guards open_ and workers_
    std::vector<int> open_;  // connections being served
    std::vector<std::thread> workers_;
};

// A handler that answers 200 with `content_type` and sends `body` one byte every `interval`,
// for as long as the client listens.
inline RawHttpServer::Handler trickle(std::string body, std::chrono::milliseconds interval,
                                      std::string content_type = "text/html") {
    return [=](int fd, const std::string&) {
        if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
                              "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n")) {
            return;
        }
        for (char byte : body) {
            std::this_thread::sleep_for(interval);
            if (!send_all(fd, std::string_view(&byte, 1))) return;
        }
    };
}

// A handler that answers 200 with `content_type` and the gzip body `gzipped`.
inline RawHttpServer::Handler gzip_answer(std::string gzipped,
                                          std::string content_type = "text/html") {
    return [=](int fd, const std::string&) {
        send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
                         "\r\nContent-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(gzipped.size()) + "\r\nConnection: close\r\n\r\n" +
                         gzipped);
    };
}

}  // namespace leadgen::testing
