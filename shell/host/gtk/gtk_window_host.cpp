#include "host/gtk/gtk_window_host.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <csignal>

#include <memory>

#include "host/asset_server.hpp"
#include "host/bridge_script.hpp"
#include "host/embedded_files.hpp"
#include "host/gtk/asset_scheme.hpp"
#include "host/gtk/test_script.hpp"

namespace shell {

namespace {

using nlohmann::json;

gboolean run_task(gpointer data) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

bool from_our_page(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr && g_str_has_prefix(uri, (std::string(kAssetOrigin) + "/").c_str());
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* host = static_cast<GtkWindowHost*>(data);
    // Only the interface we serve may call the shell, never a page the window was led to.
    if (host->view() == nullptr || !from_our_page(host->view())) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    host->receive(text);
    g_free(text);
}

// The window shows our interface only: any other address (a link the page did not take over, a
// redirect, a new window) is not opened inside it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string own = std::string(kAssetOrigin) + "/";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
        g_str_has_prefix(uri, own.c_str())) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void set_icon(GtkWindow* window) {
    for (const auto& file : embedded_icon_files()) {
        if (file.path != "128x128.png") continue;
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(loader, file.bytes.data(), file.bytes.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
        }
        g_object_unref(loader);
    }
}

WebKitWebView* new_web_view(GtkWindowHost* host) {
    WebKitWebContext* context = webkit_web_context_get_default();
    // One single-page interface served from memory: no back/forward or page caches to keep.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* bridge = webkit_user_script_new(
        std::string(kBridgeScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    const std::string signal = "script-message-received::" + std::string(kBridgeMessageHandler);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), host);
    webkit_user_content_manager_register_script_message_handler(
        content, std::string(kBridgeMessageHandler).c_str());

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    // Forms and lists draw fast enough on the processor; compositing through GL (a software
    // renderer where no GPU driver is at hand) cost 0.9 s of start and 110 MB in the web process
    // (bench/shell_start.py).
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    return view;
}

}  // namespace

GtkWindowHost::GtkWindowHost(int& argc, char**& argv) {
    if (!gtk_init_check(&argc, &argv)) {
        throw HostError(
            "画面に接続できません（DISPLAY または WAYLAND_DISPLAY を確認してください）");
    }
}

void GtkWindowHost::add_command(Command command) { dispatcher_.add(std::move(command)); }

void GtkWindowHost::run(const WindowAttributes& attributes, const HostHooks& hooks) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_widget_set_name(window_, attributes.label.c_str());
    gtk_window_set_title(window, attributes.title.c_str());
    gtk_window_set_default_size(window, attributes.width, attributes.height);
    GdkGeometry minimum{};
    minimum.min_width = attributes.min_width;
    minimum.min_height = attributes.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    set_icon(window);

    view_ = new_web_view(this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<GtkWindowHost*>(data)->forget_window();
                         gtk_main_quit();
                     }),
                     this);
    start_test_script_if_asked(view_);
    webkit_web_view_load_uri(view_,
                             (std::string(kAssetOrigin) + "/" + attributes.start_page).c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));

    // A session that logs out (or a plain kill) asks politely: end as if the window was closed,
    // so the server is stopped rather than left to notice on its own.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal,
            +[](gpointer data) {
                static_cast<GtkWindowHost*>(data)->quit();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    if (hooks.on_started) post(hooks.on_started);
    gtk_main();
    if (hooks.on_exit) hooks.on_exit();
}

void GtkWindowHost::post(std::function<void()> task) {
    // Idle sources of one priority run in the order they were added, so events stay ahead of
    // the reply that follows them.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                    nullptr);
}

void GtkWindowHost::raise_window() {
    if (window_ == nullptr) return;
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_window_present(GTK_WINDOW(window_));
    if (view_ != nullptr) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkWindowHost::quit() {
    if (window_ != nullptr)
        gtk_widget_destroy(window_);  // forget_window and gtk_main_quit follow
    else
        gtk_main_quit();
}

void GtkWindowHost::forget_window() {
    window_ = nullptr;
    view_ = nullptr;
}

void GtkWindowHost::receive(const std::string& message) {
    BridgeReplies replies{
        [this](const std::string& id, const json& event) {
            post([this, id, event] { deliver(id, "event", event); });
        },
        [this](const std::string& id, const CommandReply& reply) {
            post([this, id, reply] {
                deliver(id, reply.ok ? "ok" : "error", reply.ok ? reply.value : json(reply.error));
            });
        },
    };
    dispatcher_.dispatch(message, replies);
}

void GtkWindowHost::deliver(const std::string& id, std::string_view kind, const json& payload) {
    if (view_ == nullptr) return;
    // Text the page produced may hold invalid UTF-8; it is replaced rather than failing the reply.
    const auto as_js = [](const json& value) {
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    };
    const std::string script = "window.__KOVANTA_SHELL_REPLY__ && window.__KOVANTA_SHELL_REPLY__(" +
                               as_js(id) + "," + as_js(std::string(kind)) + "," + as_js(payload) +
                               ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::unique_ptr<WindowHost> make_window_host(int& argc, char**& argv) {
    return std::make_unique<GtkWindowHost>(argc, argv);
}

}  // namespace shell
