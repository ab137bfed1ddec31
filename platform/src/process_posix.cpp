#include <signal.h>
#include <unistd.h>

#include "platform/process.hpp"

namespace platform {

bool process_alive(ProcessId pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

ProcessId current_process_id() { return static_cast<ProcessId>(::getpid()); }

void exit_now(int status) { ::_exit(status); }

}  // namespace platform
