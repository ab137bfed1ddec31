#include "app/entry/parent_watch.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/threads.hpp"

namespace kovanta {

void start_parent_watch(platform::ProcessId parent) {
    // Taken here, on the calling thread, before the shell can have gone: from now on a new process
    // that gets the shell's id is not mistaken for it.
    auto watched = std::make_unique<platform::WatchedProcess>(parent);
    std::thread([watched = std::move(watched)] {
        platform::set_current_thread_name("parent-watch");
        while (watched->alive()) std::this_thread::sleep_for(std::chrono::seconds(2));
        spdlog::info("アプリが終了したためサーバーを終了します");
        spdlog::default_logger()->flush();
        platform::exit_now(0);
    }).detach();
}

}  // namespace kovanta
