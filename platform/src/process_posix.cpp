#include <signal.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>  // PR_SET_PDEATHSIG, Linux only
#endif

#include "platform/process.hpp"

namespace platform {

bool process_alive(ProcessId pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

ProcessId current_process_id() { return static_cast<ProcessId>(::getpid()); }

void exit_now(int status) { ::_exit(status); }

WatchedProcess::WatchedProcess(ProcessId pid) : pid_(pid) {
    if (pid <= 0 || static_cast<ProcessId>(::getppid()) != pid) return;
    is_parent_ = true;
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
}

WatchedProcess::~WatchedProcess() = default;

bool WatchedProcess::alive() const {
    // A parent that ended before the request above took effect shows here as another parent.
    if (is_parent_) return static_cast<ProcessId>(::getppid()) == pid_;
    return process_alive(pid_);
}

}  // namespace platform
