#include "app/entry/parent_watch.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>

#include "platform/threads.hpp"

namespace kovanta {

void start_parent_watch(platform::ProcessId parent) {
    std::thread([parent] {
        platform::set_current_thread_name("parent-watch");
        while (platform::process_alive(parent))
            std::this_thread::sleep_for(std::chrono::seconds(2));
        spdlog::info("アプリが終了したためサーバーを終了します");
        spdlog::default_logger()->flush();
        platform::exit_now(0);
    }).detach();
}

}  // namespace kovanta
