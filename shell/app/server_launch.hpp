#pragma once
// The start contract with kovanta-server: where it lies, where its data goes, how it is started and
// how it is ended. The shell never restarts it and does not watch its exit; a server whose shell
// vanished ends itself through its parent watch.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/local_server.hpp"
#include "app/server_process.hpp"

namespace shell {

// The start hook's failure lines; each is followed by the error's text.
inline constexpr std::string_view kServerNotFound = "アプリ内サーバーが見つかりません: ";
inline constexpr std::string_view kDataFolderUnknown = "データフォルダを取得できません: ";
inline constexpr std::string_view kDataFolderNotCreated = "データフォルダを作成できません: ";
inline constexpr std::string_view kServerNotStarted = "アプリ内サーバーを起動できません: ";
// The line when another process holds the server's port; the page then gets no token.
inline constexpr std::string_view kPortTaken =
    "アプリ内サーバーのポートを別のプログラムが使用しています: 127.0.0.1:";

// How long the page's request for the token waits for a starting server (the page itself then
// polls for about as long).
inline constexpr std::chrono::milliseconds kServerProofLimit{30'000};

// Time a stopping server gets to finish a write before it is forced.
inline constexpr std::chrono::milliseconds kServerStopGrace{3000};

// `kovanta-server` beside the shell's own executable. Throws when the shell's location is unknown.
std::filesystem::path server_program();

// <local application data>/jp.kovanta.desktop/server (LOCALAPPDATA where set, else the platform's
// folder: XDG_DATA_HOME or ~/.local/share). Throws when neither is known.
std::filesystem::path server_data_folder();

// --port 8766 --data-dir <folder> --parent-pid <shell>
std::vector<std::string> server_arguments(const std::filesystem::path& data_folder,
                                          long long shell_pid);

// The start hook: resolves, creates and starts in that order. Every failure writes one line to
// `errors` (and to shell.log beside the data folder where it can) and leaves `process` empty; the
// window carries on without a server. Settles `process` either way. Never throws. Window thread.
void start_server(const LocalServer& server, ServerProcess& process, std::ostream& errors);

// True once the started server, and no other process, listens on its port (prove_own_server,
// waiting up to kServerProofLimit). Another process on the port writes the kPortTaken line as
// start_server writes its failures. Blocks; a command's worker thread.
bool vouch_for_server(const ServerProcess& process, std::ostream& errors);

// The exit: takes the handle and ends the server's whole process group (asked first, forced after
// kServerStopGrace). Nothing happens when no server was started. Any thread.
void stop_server(ServerProcess& process);

}  // namespace shell
