/*
 * Locates the program's folder and swaps the running process for the `kovanta` file in a given
 * folder through execv, which returns only on failure.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/restart.hpp"
#include "platform/folders.hpp"

namespace shell {

std::filesystem::path program_folder_at_start() { return platform::program_file().parent_path(); }

std::string exec_program_again(const std::filesystem::path& program_folder, char** argv) {
    const std::string program = (program_folder / "kovanta").string();
    ::execv(program.c_str(), argv);
    return program + ": " + std::strerror(errno);
}

}  // namespace shell
