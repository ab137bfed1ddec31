#pragma once
// Test support: a private X display (Xvfb) with a window manager (openbox), so windows can be
// minimised, raised and closed as on a desktop, and a small Xlib view of the windows on it.
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace shelltest {

class Display {
  public:
    // Starts Xvfb on a free display number (-displayfd) and the window manager on it.
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& name() const { return name_; }  // ":N"

    // Top-level client windows titled `title` that are managed (mapped at least once).
    std::vector<::Window> windows_titled(const std::string& title);
    // Waits up to `timeout` for exactly one such window and returns it.
    std::optional<::Window> wait_for_window(const std::string& title,
                                            std::chrono::milliseconds timeout);
    bool is_minimised(::Window window);  // ICCCM WM_STATE is IconicState
    bool is_active(::Window window);     // _NET_ACTIVE_WINDOW of the root
    void minimise(::Window window);
    // What the close button does: WM_DELETE_WINDOW to the client.
    void close(::Window window);
    // Saves the whole screen as PNG (ImageMagick's import).
    void screenshot(const std::filesystem::path& file);

  private:
    std::string name_;
    std::unique_ptr<itest::ChildProcess> server_;
    std::unique_ptr<itest::ChildProcess> window_manager_;
    ::Display* x_ = nullptr;
};

}  // namespace shelltest
