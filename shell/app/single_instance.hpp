#pragma once
// One running shell per user. The first launch claims a per-user name and listens on it; a later
// launch finds the name taken, asks the running shell to come forward and ends. POSIX: a Unix
// socket named from the identifier and the user id, in the user's private runtime folder
// ($XDG_RUNTIME_DIR, where no other user can take the name first; a file left by a crash is found
// stale and replaced), or in the abstract namespace when there is no such folder.
#include <functional>
#include <memory>
#include <string>

namespace shell {

class SingleInstance {
  public:
    // Claims `name` for this process, or returns nothing when another process holds it.
    static std::unique_ptr<SingleInstance> claim(const std::string& name);

    // Tells the process holding `name` to raise its window. False when nobody holds it (any more).
    static bool hand_over(const std::string& name);

    // The per-user name of this application.
    static std::string default_name();

    // Calls `on_raise` on a thread of its own for every hand-over received from now on.
    void listen(std::function<void()> on_raise);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

  private:
    explicit SingleInstance(int fd) : fd_(fd) {}
    int fd_;
};

// The claim-or-hand-over sequence of a launch: the instance to keep, or nothing when this launch
// handed over and must end. Retries when the holder ended between the two steps.
std::unique_ptr<SingleInstance> claim_or_hand_over(const std::string& name);

}  // namespace shell
