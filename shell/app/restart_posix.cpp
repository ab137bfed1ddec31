#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "app/restart.hpp"
#include "platform/folders.hpp"

namespace shell {

std::string exec_program_again(char** argv) {
    std::string program;
    try {
        program = (platform::program_file().parent_path() / "kovanta").string();
    } catch (const std::exception& e) {
        return e.what();
    }
    ::execv(program.c_str(), argv);
    return program + ": " + std::strerror(errno);
}

}  // namespace shell
