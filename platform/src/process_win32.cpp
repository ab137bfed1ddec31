#include <windows.h>

#include "platform/process.hpp"

namespace platform {

bool process_alive(ProcessId pid) {
    if (pid <= 0) return false;
    HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (handle == nullptr) return false;
    const DWORD result = ::WaitForSingleObject(handle, 0);
    ::CloseHandle(handle);
    return result == WAIT_TIMEOUT;
}

ProcessId current_process_id() { return static_cast<ProcessId>(::GetCurrentProcessId()); }

void exit_now(int status) { ::ExitProcess(static_cast<UINT>(status)); }

// Windows keeps a process id from being reused while a handle to the process is open, so a
// handle taken at start-up names the shell for good.
WatchedProcess::WatchedProcess(ProcessId pid) : pid_(pid) {
    if (pid > 0) handle_ = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
}

WatchedProcess::~WatchedProcess() {
    if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
}

bool WatchedProcess::alive() const {
    return handle_ != nullptr &&
           ::WaitForSingleObject(static_cast<HANDLE>(handle_), 0) == WAIT_TIMEOUT;
}

}  // namespace platform
