// Windows: the child runs in a job object created with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, started
// with CREATE_NO_WINDOW and CREATE_SUSPENDED (assigned to the job before it resumes, so nothing it
// starts escapes), its output through an inherited pipe read by a thread of its own.
// stop_group: first `taskkill /PID <pid> /T` without a console window (asks the tree to close),
// waits up to the grace, then `taskkill /PID <pid> /T /F`, then TerminateJobObject and
// WaitForSingleObject on the process handle; every error is ignored.
// Not built yet: the Windows host is not part of this tree.
#include <windows.h>

#include <stdexcept>

#include "platform/child_process.hpp"

namespace platform {

std::unique_ptr<GroupChild> GroupChild::spawn(const SpawnOptions&) {
    throw std::runtime_error("GroupChild::spawn is not implemented on Windows yet");
}

GroupChild::~GroupChild() = default;

void GroupChild::stop_group(std::chrono::milliseconds) {}

}  // namespace platform
