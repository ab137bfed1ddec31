#pragma once
// The process environment and standard streams.
#include <optional>
#include <string>

namespace platform {

// The variable's value (UTF-8), or nothing when it is not set. An empty value is a value.
std::optional<std::string> get_env(const std::string& name);

// Sets the variable for this process and the children it starts afterwards. Call only while no
// other thread reads the environment.
void set_env(const std::string& name, const std::string& value);

// True when standard output is open (a packaged program may run without one).
bool has_stdout();

// True when standard output is an interactive terminal.
bool stdout_is_terminal();

// Makes the console show UTF-8 output as such (Windows consoles otherwise use the legacy code
// page); nothing to do elsewhere.
void use_utf8_console();

}  // namespace platform
