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

// The process this one watches (the server watches the shell that started it), held so that the
// end of that process is seen even when its id is soon given to another one.
//   POSIX, when it is this process's parent: by the parent link (getppid() differs once it has
//   ended, whoever gets its id), and on Linux the system also sends this process SIGTERM at that
//   moment (PR_SET_PDEATHSIG). Any other process: by its id (signal 0), as process_alive.
//   Windows: a handle opened at once, which keeps the id from being reused while it is held.
// Make it on the main thread (Linux sends the signal to the threads that asked for it); alive()
// from any one thread.
class WatchedProcess {
  public:
    explicit WatchedProcess(ProcessId pid);
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;

    bool alive() const;

  private:
    ProcessId pid_;
    bool is_parent_ = false;  // POSIX
    void* handle_ = nullptr;  // Windows
};

}  // namespace platform
