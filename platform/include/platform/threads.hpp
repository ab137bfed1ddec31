#pragma once
// Thread naming and the orderly-stop request (Ctrl+C, termination signal, console close).
#include <functional>
#include <string>

namespace platform {

// Names the calling thread for debuggers and process listings (at most 15 bytes are kept).
void set_current_thread_name(const std::string& name);

// Calls `on_request` once, on a thread of its own, when the process is asked to stop. Must be
// called before any other thread is started, so every thread inherits the blocked signals.
void on_stop_request(std::function<void()> on_request);

}  // namespace platform
