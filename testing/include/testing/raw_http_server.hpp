#pragma once
// Test support: a loopback HTTP server whose answers the test writes as raw bytes, for transfers
// kovanta-fakes does not make: a body that trickles in a byte at a time, a compressed body that
// inflates to far more than it weighs. Each connection gets one request, answered on its own
// thread by the handler, then closed. The destructor stops accepting, cuts open connections (so
// a trickling handler ends at its next write) and joins every thread. POSIX only.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kovanta::testing {

// Writes all of `bytes`; false when the peer is gone.
bool send_all(int fd, std::string_view bytes);

// `size` bytes of `fill` in gzip form: about a thousandth of the size on the wire.
std::string gzip_of_repeated(char fill, std::size_t size);

class RawHttpServer {
  public:
    // Called with the connection and the request head (request line and headers).
    using Handler = std::function<void(int fd, const std::string& head)>;

    // Listens on a free loopback port; throws std::runtime_error when it cannot.
    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    // "http://<host>:<port>"; a host "<name>.localhost" reaches this server as a named site.
    std::string url(std::string_view host = "127.0.0.1") const;
    int connections() const { return connections_; }

  private:
    void accept_loop();
    void serve(int fd);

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
RawHttpServer::Handler trickle(std::string body, std::chrono::milliseconds interval,
                               std::string content_type = "text/html");

// A handler that answers 200 with `content_type` and the gzip body `gzipped`.
RawHttpServer::Handler gzip_answer(std::string gzipped, std::string content_type = "text/html");

}  // namespace kovanta::testing
