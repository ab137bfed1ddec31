/*
 * Registers a load handler that starts the script once, and on_result prints the outcome when the
 * asynchronous call completes. The script text sits in a function-local static, read on the first
 * call only. A raw pointer into it travels as the signal's user data, so it must outlive the load,
 * however late that finishes.
 */
#include "host/gtk/test_script.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/test_hooks.hpp"

namespace shell {

namespace {

void on_result(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (value == nullptr) {
        std::printf("test-script-error: %s\n", error != nullptr ? error->message : "unknown");
        g_clear_error(&error);
    } else {
        // The JSON text is a new allocation and the finish call handed over a reference to the
        // value, so both are released here.
        char* json = jsc_value_to_json(value, 0);
        std::printf("test-script: %s\n", json != nullptr ? json : "null");
        g_free(json);
        g_object_unref(value);
    }
    // Piped standard output is usually block buffered; without the flush a waiting reader would
    // not see the line yet.
    std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // Matches handler and data, so a later navigation or reload does not run the script again.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
    webkit_web_view_call_async_javascript_function(view, static_cast<const char*>(data), -1,
                                                   nullptr, nullptr, nullptr, nullptr, on_result,
                                                   nullptr);
}

}  // namespace

void start_test_script_if_asked(WebKitWebView* view) {
    // A build without test hooks never runs a script inside the trusted window.
    static const std::optional<std::string> script =
        platform::test_hook("KOVANTA_SHELL_TEST_SCRIPT");
    if (!script) return;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed),
                     const_cast<char*>(script->c_str()));
}

}  // namespace shell
