/*
 * Serves raw answers over loopback TCP with one accepting thread and one worker thread per
 * connection. accept_loop() lists each connection in open_ and starts serve(), which reads the
 * request head, calls the handler and closes. The destructor depends on its order: end the
 * acceptor, cut the open connections, then join the workers. trickle() and gzip_answer() build
 * handlers that write through send_all().
 */
#include "testing/raw_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace kovanta::testing {

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send() may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a vanished peer into an error instead of a SIGPIPE that could end the test
        // process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string gzip_of_repeated(char fill, std::size_t size) {
    z_stream stream{};
    // 15 asks for the largest window; the added 16 selects a gzip header and trailer in place of
    // zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    const std::string block(64 * 1024, fill);
    std::string out;
    char buffer[16 * 1024];
    // The same 64 KiB block is fed again and again, so the input never has to exist in full:
    // 100000 bytes go in as 65536, then 34464 with Z_FINISH. A size of 0 still makes one round and
    // gives a valid empty gzip.
    for (std::size_t left = size;;) {
        const std::size_t take = std::min(left, block.size());
        left -= take;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        // A full output buffer may mean that more is waiting. The last round also runs until
        // Z_STREAM_END, or the end of the gzip data would be missing.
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

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, so the system picks the port and getsockname() reads it back.
    socklen_t length = sizeof address;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 16) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("RawHttpServer: cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    // Started last: the thread needs the listening socket, and a throw above leaves no thread to
    // join.
    acceptor_ = std::thread([this] { accept_loop(); });
}

RawHttpServer::~RawHttpServer() {
    // Set before the shutdown, so the woken acceptor finds it and leaves its loop instead of
    // calling accept() again.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
    // From here on no worker can be added, so workers_ is walked below without the lock.
    acceptor_.join();
    {
        // Released before the joins, since serve() needs this mutex to finish and would otherwise
        // deadlock.
        std::lock_guard lock(mutex_);
        // Shut down, not closed: serve() still owns the descriptor, and its blocked recv() or next
        // send ends.
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : workers_) worker.join();
    ::close(listen_fd_);
}

std::string RawHttpServer::url(std::string_view host) const {
    return "http://" + std::string(host) + ":" + std::to_string(port_);
}

void RawHttpServer::accept_loop() {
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

void RawHttpServer::serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // A peer that left before the blank line gets no answer, and the handler sees only complete
    // heads.
    if (head.find("\r\n\r\n") != std::string::npos) handler_(fd, head);
    std::lock_guard lock(mutex_);
    // Unlisted and closed under one lock: a closed number can be reused, and the destructor must
    // not shut down a stranger's descriptor.
    std::erase(open_, fd);
    ::close(fd);
}

RawHttpServer::Handler trickle(std::string body, std::chrono::milliseconds interval,
                               std::string content_type) {
    // Captures copies, because the handler runs long after this function's parameters are gone.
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

RawHttpServer::Handler gzip_answer(std::string gzipped, std::string content_type) {
    return [=](int fd, const std::string&) {
        // Content-Length counts the compressed bytes, as those are what goes over the wire.
        send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
                         "\r\nContent-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(gzipped.size()) + "\r\nConnection: close\r\n\r\n" +
                         gzipped);
    };
}

}  // namespace kovanta::testing
