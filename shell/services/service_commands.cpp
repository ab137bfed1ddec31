#include "services/service_commands.hpp"

namespace shell {

std::vector<Command> service_commands() { return {}; }

}  // namespace shell
