#pragma once
// The handle of the running server child, shared by the start hook (which stores it once), the
// `local_server` command (which reads its process id) and the exit (which takes it out). Empty
// before the start and after the exit, and when the start failed.
#include <memory>
#include <mutex>
#include <optional>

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
    // Called by the start hook when it is done, whether a server was started or not. Any thread.
    void settle() {
        std::lock_guard lock(mutex_);
        settled_ = true;
    }

    struct State {
        bool settled = false;                    // the start hook has run
        std::optional<platform::ProcessId> pid;  // of the server, while it is held
    };
    State state() const {
        std::lock_guard lock(mutex_);
        return {settled_, child_ ? std::optional(child_->pid()) : std::nullopt};
    }

  private:
    mutable std::mutex mutex_;  // guards child_ and settled_
    std::unique_ptr<platform::GroupChild> child_;
    bool settled_ = false;
};

}  // namespace shell
