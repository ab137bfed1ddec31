#pragma once
// Process operations that differ between Windows and POSIX systems.
// All functions are safe to call from any thread.

namespace platform {

using ProcessId = long long;

// True while the process with this id runs. Windows: opened with SYNCHRONIZE and waited on with a
// zero time-out. POSIX: signal 0. A process that cannot be opened or signalled (also for lack of
// permission) counts as gone.
bool process_alive(ProcessId pid);

// The id of the calling process.
ProcessId current_process_id();

// Ends the calling process at once with this status: no destructors, no atexit handlers.
[[noreturn]] void exit_now(int status);

}  // namespace platform
