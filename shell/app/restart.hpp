#pragma once
// Starting the program anew after the window and the server have ended (restart_app, and after an
// update has replaced the program).
#include <filesystem>
#include <string>

namespace shell {

// The running program's folder. Take it at start-up: once an update has swapped the files, the
// running image is the old copy in the update's scratch folder, which is then removed.
std::filesystem::path program_folder_at_start();

// Replaces this process by `<program_folder>/kovanta` with the same arguments. The program
// folder's file, not the running image: an update may have put a new program there. Returns the
// error text when that cannot be started (the caller then just ends).
std::string exec_program_again(const std::filesystem::path& program_folder, char** argv);

}  // namespace shell
