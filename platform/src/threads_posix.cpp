/*
 * Names threads and turns the first SIGINT or SIGTERM into a callback on a detached thread.
 * on_stop_request has to run before other threads start, because they inherit the signal mask it
 * sets.
 */
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/threads.hpp"

namespace platform {

// Linux allows 15 bytes plus the terminator and refuses longer names, hence the cut.
void set_current_thread_name(const std::string& name) {
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

void on_stop_request(std::function<void()> on_request) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, on_request = std::move(on_request)] {
        set_current_thread_name("stop-request");
        int received = 0;
        ::sigwait(&signals, &received);
        on_request();
    }).detach();
}

}  // namespace platform
