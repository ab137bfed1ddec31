#pragma once
// What the shell needs from a window system: one main window showing the embedded interface, the
// command bridge, and a loop to run it all on. The GTK/WebKitGTK host (gtk/) implements it; a
// Windows host would too (docs/window-host.md). The window thread is the thread that calls run().
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bridge/command.hpp"

namespace shell {

struct WindowAttributes {
    std::string label;  // "main"
    std::string title;
    int width = 0;  // initial size, logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::string start_page;  // path of the embedded interface, e.g. "index.html"
};

struct HostHooks {
    // Once, on the window thread, after the main window has opened and the loop runs.
    std::function<void()> on_started;
    // Once, on the window thread, after the loop has ended and before run() returns.
    std::function<void()> on_exit;
};

// The window system could not be set up (no display, for example); what() says why.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // A command the page may call; before run().
    virtual void add_command(Command command) = 0;

    // Opens the main window, loads the start page over the embedded-interface scheme (with the
    // content security policy), calls hooks.on_started, and runs the loop until the last window
    // closes or quit() is called; then hooks.on_exit. Once.
    virtual void run(const WindowAttributes& window, const HostHooks& hooks) = 0;

    // Runs `task` on the window thread soon. Any thread; tasks run in the order posted. Tasks
    // posted after the loop ended never run.
    virtual void post(std::function<void()> task) = 0;

    // Window thread: restores the main window from the minimised state, brings it to the front
    // and gives it the keyboard focus, as far as the window system allows. No-op without a window.
    virtual void raise_window() = 0;

    // Window thread: ends the loop.
    virtual void quit() = 0;
};

// The host for this platform. Throws HostError when the window system cannot be reached.
std::unique_ptr<WindowHost> make_window_host(int& argc, char**& argv);

}  // namespace shell
