#pragma once
// A child program in a process group of its own, so that it and everything it starts can be ended
// together (the POSIX stand-in for ending a whole process tree on Windows).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.hpp"

namespace platform {

struct SpawnOptions {
    std::filesystem::path program;
    std::vector<std::string> args;  // without the program itself
    // Added to (or replacing in) the caller's environment, which the child otherwise inherits.
    std::vector<std::pair<std::string, std::string>> env;
};

class GroupChild {
  public:
    // Starts the program with standard input from the null device and standard output and error
    // into a pipe that a thread of its own reads and discards until the last writer closes it.
    // Throws std::system_error when the program cannot be started (missing, not executable).
    static std::unique_ptr<GroupChild> spawn(const SpawnOptions& options);

    // Does not stop the child: call stop_group first when it must end.
    ~GroupChild();
    GroupChild(const GroupChild&) = delete;
    GroupChild& operator=(const GroupChild&) = delete;

    ProcessId pid() const { return pid_; }

    // Asks every process of the group to stop (SIGTERM), waits up to `grace` for the child to
    // end, then forces whatever is left of the group (SIGKILL) and reaps the child. Errors (the
    // group is gone already) are ignored. Call once, from one thread.
    void stop_group(std::chrono::milliseconds grace);

  private:
    explicit GroupChild(ProcessId pid) : pid_(pid) {}
    ProcessId pid_;
    bool reaped_ = false;
};

}  // namespace platform
