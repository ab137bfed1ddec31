#pragma once
#include "platform/process.hpp"

namespace kovanta {

// Starts the "parent-watch" thread: it tests the process (platform::WatchedProcess, made on the
// calling thread, which must be the main thread) at once and then every 2 seconds, and when it
// is gone logs "アプリが終了したためサーバーを終了します" and ends this process with status
// 0 without the orderly shutdown (every change is already committed). The thread touches no data.
// When the process is the real parent, Linux also sends SIGTERM the moment it ends, which the
// server takes as a stop request.
void start_parent_watch(platform::ProcessId parent);

}  // namespace kovanta
