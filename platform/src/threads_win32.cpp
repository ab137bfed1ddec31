/*
 * Names threads and passes the first console control event to a callback, which runs on the thread
 * the system creates for the handler.
 */
#include <windows.h>

#include <mutex>

#include "platform/threads.hpp"

namespace platform {

namespace {
std::function<void()>* g_on_request = nullptr;  // set once before the handler is installed
std::once_flag g_called;

BOOL WINAPI console_handler(DWORD) {
    // A second event waits for a callback still in progress, then skips it.
    std::call_once(g_called, [] { (*g_on_request)(); });
    // TRUE marks the event as handled, so on Ctrl+C the default handler does not end the process.
    return TRUE;
}
}  // namespace

void set_current_thread_name(const std::string& name) {
    const std::wstring wide(name.begin(), name.end());
    ::SetThreadDescription(::GetCurrentThread(), wide.c_str());
}

void on_stop_request(std::function<void()> on_request) {
    g_on_request = new std::function<void()>(std::move(on_request));
    ::SetConsoleCtrlHandler(console_handler, TRUE);
}

}  // namespace platform
