#pragma once
// The per-launch access token the shell hands to the server (environment) and the page
// (`local_server`). Never written to disk or put on a command line.
#include <string>

namespace shell {

// 64 lowercase hexadecimal digits: four 64-bit values from the system's cryptographic random
// source, each written as 16 zero-padded digits. Thread-safe.
std::string make_launch_token();

}  // namespace shell
