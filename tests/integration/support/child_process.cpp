/*
 * Runs a program through pipe, fork and execve, with both output streams merged into one pipe that
 * the parent reads without blocking. wait_exit() is the one place that reaps the child and sets
 * status_; running(), the destructor and run_to_end() all go through it. It also empties the pipe
 * while it polls, since a child that fills the pipe would block and never end.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace itest {

ChildProcess::ChildProcess(const ChildOptions& options) {
    int pipe_fds[2];
    // Both ends close on exec, but the dup2 copies on descriptors 1 and 2 do not inherit the flag
    // and stay open in the program.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Build argv and envp before fork: only async-signal-safe calls after it.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        // Only the first '=' splits: "A=b=c" gives A the value "b=c".
        env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.env) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers refer to the strings' own buffers, so env_text must be complete first; growing
    // it later could move them.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.args;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves nothing running
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    output_fd_ = pipe_fds[0];
    ::fcntl(output_fd_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill_now(SIGKILL);
        wait_exit(std::chrono::seconds(5));
    }
    if (output_fd_ >= 0) ::close(output_fd_);
}

void ChildProcess::drain() {
    char buffer[4096];
    while (output_fd_ >= 0) {
        const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
        // Zero is end of file and -1 an empty pipe or an error; either ends this pass.
        if (n <= 0) break;
        output_.append(buffer, static_cast<size_t>(n));
    }
}

std::string ChildProcess::output() {
    drain();
    return output_;
}

bool ChildProcess::running() {
    if (status_ || pid_ <= 0) return false;
    return !wait_exit(std::chrono::milliseconds(0));
}

void ChildProcess::kill_now(int signal) {
    // Once the child is reaped its pid may belong to another process, so no signal goes out after
    // that.
    if (!status_ && pid_ > 0) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // An exit code of 3 stays 3; an end by SIGKILL (9) becomes 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        drain();
        // Tested after waitpid, so a timeout of 0 still checks the child once, which running()
        // relies on.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Picks up what the child wrote between the last pass and its end.
    drain();
    return status_;
}

RunResult run_to_end(const ChildOptions& options, std::chrono::milliseconds timeout) {
    ChildProcess child(options);
    const auto status = child.wait_exit(timeout);
    // A timeout yields -1, and the child is then killed as it goes out of scope.
    return {status.value_or(-1), child.output()};
}

}  // namespace itest
