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

}  // namespace platform
