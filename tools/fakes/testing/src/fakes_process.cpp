/*
 * Forks and execs the server binary with its stdout on a pipe, takes the base URL from the first
 * line it prints, and then drives it over HTTP. The constructor does the whole start, and the
 * later calls rely on the URL, scheme and port it derives. Scripting, reading records, resetting
 * and configuring all go through one helper that opens a new client per call and turns a transport
 * error or a status other than 200 into an exception. Killing and reaping sit in stop(), shared by
 * the destructor and by starts that fail after the fork.
 */
#include "fakes/fakes_process.hpp"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace fakes {
namespace {

constexpr std::string_view kListening = "listening on ";
constexpr auto kStartTimeout = std::chrono::seconds(10);

std::string binary_path() {
    const char* from_env = std::getenv("KOVANTA_FAKES_BINARY");
    // A variable that is set but empty counts as unset; the fallback is the macro of the same
    // name.
    return from_env && *from_env ? from_env : KOVANTA_FAKES_BINARY;
}

std::vector<std::string> arguments(const FakesOptions& options) {
    // Port 0 lets the system pick a free port, which is why the real address has to be read back
    // from the child's output.
    std::vector<std::string> args = {binary_path(), "--port", "0"};
    auto add = [&](const char* flag, const std::filesystem::path& value) {
        // An unset option drops the flag together with its value, so the child never sees a flag
        // without an argument.
        if (value.empty()) return;
        args.emplace_back(flag);
        args.push_back(value.string());
    };
    add("--sites", options.sites);
    add("--scenario", options.scenario);
    add("--tls-cert", options.tls_cert);
    add("--tls-key", options.tls_key);
    return args;
}

// Reads the child's first line, giving up at the deadline or when the child closes its output.
std::string read_first_line(int fd) {
    // One deadline covers the whole line, so a child that prints a few bytes at a time cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("kovanta-fakes did not start in time");
        pollfd pfd{fd, POLLIN, 0};
        // After a timeout or an interrupted wait the loop recomputes the time left and throws once
        // it is used up.
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means end of file: no process holds the write end any more. Whatever arrived before
        // that goes into the message.
        if (n <= 0) throw std::runtime_error("kovanta-fakes exited before listening: " + line);
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

}  // namespace

FakesProcess::FakesProcess(FakesOptions options) : options_(std::move(options)) {
    const auto args = arguments(options_);
    std::vector<char*> argv;
    // The pointers borrow from args, which must outlive them. Building the array before the fork
    // leaves the child nothing to allocate.
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // Taken before the fork so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; a changed parent
        // pid reveals that, and the child leaves by itself.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process; the closed pipe then tells the parent.
        _exit(127);
    }
    // While the parent kept its own write end open, read would never report end of file after the
    // child's death.
    close(fds[1]);
    stdout_fd_ = fds[0];

    std::string line;
    try {
        line = read_first_line(stdout_fd_);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the child and the pipe are
        // released here.
        stop();
        throw;
    }
    if (line.rfind(kListening, 0) != 0) {
        stop();
        throw std::runtime_error("unexpected first line from kovanta-fakes: " + line);
    }
    base_url_ = line.substr(kListening.size());
    scheme_ = base_url_.substr(0, base_url_.find(':'));
    port_ = std::stoi(base_url_.substr(base_url_.rfind(':') + 1));
}

FakesProcess::~FakesProcess() { stop(); }

void FakesProcess::stop() {
    if (pid_ > 0) {
        // SIGKILL cannot be caught, so the blocking wait ends soon; it also reaps the child, which
        // would otherwise stay a zombie. Resetting the pid and descriptor makes a second call do
        // nothing.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (stdout_fd_ >= 0) {
        close(stdout_fd_);
        stdout_fd_ = -1;
    }
}

std::string FakesProcess::site_url(std::string_view site) const {
    return scheme_ + "://" + std::string(site) + ".localhost:" + std::to_string(port_);
}

std::string FakesProcess::call(const std::string& method, const std::string& path,
                               const std::string& body) const {
    httplib::Client client(base_url_);
    if (scheme_ == "https") {
        // The CA file is used only here, by the control client; it is not among the child's
        // arguments.
        client.set_ca_cert_path(options_.ca_file.string().c_str());
        client.enable_server_certificate_verification(true);
    }
    client.set_read_timeout(10, 0);
    auto res = method == "GET" ? client.Get(path.c_str())
                               : client.Post(path.c_str(), body, "application/json");
    if (!res) {
        throw std::runtime_error("kovanta-fakes control call " + path +
                                 " failed: " + httplib::to_string(res.error()));
    }
    if (res->status != 200) {
        throw std::runtime_error("kovanta-fakes control call " + path + " answered " +
                                 std::to_string(res->status) + ": " + res->body);
    }
    return res->body;
}

void FakesProcess::script(const nlohmann::json& answers) const {
    call("POST", "/_control/script", answers.dump());
}

nlohmann::json FakesProcess::requests(std::string_view path) const {
    std::string target = "/_control/requests";
    if (!path.empty()) {
        // Encoding keeps a "?" or "&" in the path inside this one parameter.
        target += "?path=" + httplib::detail::encode_query_param(std::string(path));
    }
    return nlohmann::json::parse(call("GET", target, ""));
}

void FakesProcess::reset() const { call("POST", "/_control/reset", "{}"); }

void FakesProcess::set_config(const nlohmann::json& patch) const {
    call("POST", "/_control/config", patch.dump());
}

}  // namespace fakes
