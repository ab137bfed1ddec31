#pragma once
// Starting the program anew after the window and the server have ended (restart_app, and after an
// update has replaced the program).
#include <string>

namespace shell {

// Replaces this process by `<program folder>/kovanta` with the same arguments. The program
// folder's file, not the running image: an update may have put a new program there. Returns the
// error text when that cannot be started (the caller then just ends).
std::string exec_program_again(char** argv);

}  // namespace shell
