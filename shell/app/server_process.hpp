#pragma once
// The handle of the running server child, shared by the start hook (which stores it once) and the
// exit (which takes it out). Empty before the start and after the exit, and when the start failed.
#include <memory>
#include <mutex>

#include "platform/child_process.hpp"

namespace shell {

class ServerProcess {
  public:
    // Replaces (and drops) any previous handle. Any thread.
    void store(std::unique_ptr<platform::GroupChild> child) {
        std::lock_guard lock(mutex_);
        child_ = std::move(child);
    }
    // Leaves the state empty. Any thread.
    std::unique_ptr<platform::GroupChild> take() {
        std::lock_guard lock(mutex_);
        return std::move(child_);
    }

  private:
    std::mutex mutex_;  // guards child_
    std::unique_ptr<platform::GroupChild> child_;
};

}  // namespace shell
