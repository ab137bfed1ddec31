#pragma once
// The window host on GTK 3 and WebKitGTK 4.1: one GtkWindow holding a WebKitWebView that loads
// kovanta://localhost/<start page> from the embedded interface. All GTK calls happen on the window
// thread; other threads reach it through post().
#include <functional>
#include <string>

#include "host/bridge_dispatcher.hpp"
#include "host/window_host.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

class GtkWindowHost : public WindowHost {
  public:
    // Connects to the display (gtk_init_check). Throws HostError when that fails.
    GtkWindowHost(int& argc, char**& argv);

    void add_command(Command command) override;
    void run(const WindowAttributes& window, const HostHooks& hooks) override;
    void post(std::function<void()> task) override;
    void raise_window() override;
    void quit() override;

    // Window thread: hands one message from the page to the dispatcher.
    void receive(const std::string& message);
    // Window thread: settles or advances a call in the page; dropped once the view is gone.
    void deliver(const std::string& id, std::string_view kind, const nlohmann::json& payload);
    // Window thread: the view and window are being destroyed.
    void forget_window();
    WebKitWebView* view() const { return view_; }

  private:
    BridgeDispatcher dispatcher_;  // filled before run(), then read-only
    GtkWidget* window_ = nullptr;  // window thread only; null once destroyed
    WebKitWebView* view_ = nullptr;
};

}  // namespace shell
