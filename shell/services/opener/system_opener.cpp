#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "platform/environment.hpp"
#include "services/opener/opener.hpp"
#include "services/support/error_text.hpp"

extern char** environ;

namespace shell {
namespace {

constexpr int kDbusTimeoutMs = 3000;

// A session bus is there to ask; without this check GIO may try to start one of its own.
bool session_bus_present() {
    if (const auto address = platform::get_env("DBUS_SESSION_BUS_ADDRESS");
        address && !address->empty())
        return true;
    const auto runtime = platform::get_env("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && std::filesystem::exists(std::filesystem::path(*runtime) / "bus", ec);
}

}  // namespace

void SystemOpener::open_uri(const std::string& uri) {
    std::string program = "xdg-open";
    std::string argument = uri;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The handler and whatever it starts get none of our descriptors (the server's pipes among
    // them) and a session of their own, so they outlive the window without holding on to it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw OpenerError("xdg-open を起動できません（" + describe_errno(error) + "）");
    // xdg-open may wait for the program it starts; reap it whenever it ends.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool SystemOpener::show_item(const std::string& file_uri) {
    if (!session_bus_present()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    const gchar* uris[] = {file_uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kDbusTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

}  // namespace shell
