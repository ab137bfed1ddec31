#pragma once
// Test support: a child process with its own environment and captured output. Killed and reaped
// by the destructor. POSIX only; one object per test thread.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace itest {

struct ChildOptions {
    std::vector<std::string> args;                          // args[0] is the program
    std::map<std::string, std::optional<std::string>> env;  // set (value) or removed (nullopt)
};

class ChildProcess {
  public:
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status (or 128 + signal) once the process ended within `timeout`, else nothing.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    void kill_now(int signal);
    // Everything the process wrote to standard output and standard error so far.
    std::string output();

  private:
    void drain();

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
    std::optional<int> status_;
};

// Runs a program to its end and returns its exit status and output.
struct RunResult {
    int status;
    std::string output;
};
RunResult run_to_end(const ChildOptions& options,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace itest
