/*
 * Brings up a virtual X server and a window manager as child processes, then inspects and controls
 * windows over one Xlib connection. The constructor's order matters: the display number from the
 * pipe names the server, the connection follows, and the manager must own its selection before
 * windows are handled. Queries walk the window tree from the root and read properties. minimise()
 * and close() only send a request, so a test has to wait for the effect.
 */
#include "display.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace shelltest {

namespace {

// Collects the digits one byte at a time up to the newline: "99\n" returns "99". The 100 ms poll
// slices let the deadline be checked while nothing arrives.
std::string read_display_number(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        // The constructor has closed its own write end, so an Xvfb that exits early shows up as
        // end of file and stops the wait before the 20 s are over.
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number += c;
    }
    throw std::runtime_error("Xvfb did not report its display");
}

// Reads up to 16 values of a 32-bit property. An absent property, another format or a vanished
// window gives an empty vector, which callers treat as "no".
std::vector<unsigned long> long_property(::Display* x, ::Window w, const char* name) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 16, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib hands format 32 data over as an array of long, 8 bytes each on 64-bit Linux, so
            // a cast to a 32-bit type would read wrong values.
            auto* values = reinterpret_cast<unsigned long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

// Searches the whole tree, because a window manager may wrap a client in a frame and it is then no
// longer a direct child of the root. The title alone is not enough: WM_STATE is what the manager
// puts on windows it manages.
void collect(::Display* x, ::Window w, const std::string& title, std::vector<::Window>& out) {
    char* name = nullptr;
    if (XFetchName(x, w, &name) && name != nullptr) {
        const bool match = title == name;
        XFree(name);
        if (match && !long_property(x, w, "WM_STATE").empty()) out.push_back(w);
    }
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // A window that vanished during the walk fails here and the search goes on with its siblings.
    if (XQueryTree(x, w, &root, &parent, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) collect(x, children[i], title, out);
    if (children != nullptr) XFree(children);
}

}  // namespace

Display::Display() {
    int fds[2];
    // Plain pipe() without close-on-exec, since Xvfb must inherit the write end whose number
    // -displayfd names.
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    server_ = std::make_unique<itest::ChildProcess>(
        itest::ChildOptions{{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                             "1600x1000x24", "-nolisten", "tcp"},
                            {}});
    ::close(fds[1]);
    name_ = ":" + read_display_number(fds[0]);
    ::close(fds[0]);
    // Windows come and go while the tests walk the tree; a vanished one is simply not found.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(name_.c_str());
    if (x_ == nullptr) throw std::runtime_error("cannot open " + name_);
    window_manager_ = std::make_unique<itest::ChildProcess>(
        itest::ChildOptions{{"/usr/bin/openbox", "--sm-disable"}, {{"DISPLAY", name_}}});
    // The manager owns the screen's selection once it runs.
    const Atom selection = XInternAtom(x_, "WM_S0", False);
    // A request sent before the manager runs would have nobody to act on it, so construction waits
    // for the selection's owner, up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (XGetSelectionOwner(x_, selection) == None &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Display::~Display() {
    // The connection closes while the server is still alive; Xlib ends the whole process by
    // default when its connection breaks.
    if (x_ != nullptr) XCloseDisplay(x_);
    window_manager_.reset();
    server_.reset();
}

std::vector<::Window> Display::windows_titled(const std::string& title) {
    std::vector<::Window> out;
    collect(x_, DefaultRootWindow(x_), title, out);
    return out;
}

std::optional<::Window> Display::wait_for_window(const std::string& title,
                                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto found = windows_titled(title);
        // None or several matches both keep the loop waiting, so a duplicate title times out and
        // no arbitrary window is returned.
        if (found.size() == 1) return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

bool Display::is_minimised(::Window window) {
    const auto state = long_property(x_, window, "WM_STATE");
    // The first value of WM_STATE is the state. A window without the property counts as not
    // minimised.
    return !state.empty() && state[0] == IconicState;
}

bool Display::is_active(::Window window) {
    const auto active = long_property(x_, DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW");
    return !active.empty() && active[0] == window;
}

void Display::minimise(::Window window) {
    XIconifyWindow(x_, window, DefaultScreen(x_));
    // Xlib buffers requests; without the flush this one could sit unsent until a later call.
    XFlush(x_);
}

void Display::close(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The first data slot names the protocol and the second holds the time, the layout a
    // WM_PROTOCOLS message needs.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. That client
    // decides what to do, so the window may stay open.
    XSendEvent(x_, window, False, NoEventMask, &event);
    XFlush(x_);
}

void Display::screenshot(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // The page has its content; give the web process a moment to paint it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto result = itest::run_to_end(
        {{"/usr/bin/import", "-display", name_, "-window", "root", file.string()}, {}});
    // run_to_end() reports -1 after its default 30 s, so a hanging import ends up here too.
    if (result.status != 0) throw std::runtime_error("import failed: " + result.output);
}

}  // namespace shelltest
