/*
 * Checks the names of the commands on offer and that each has a handler to run.
 */
#include "services/service_commands.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ServiceCommands, OffersTheCommandsThePageCalls) {
    std::vector<std::string> names;
    for (const auto& command : service_commands("1.0.0")) {
        EXPECT_TRUE(command.handler) << command.name;
        names.push_back(command.name);
    }
    // The comparison includes the order, so moving a command fails here too.
    EXPECT_EQ(names, (std::vector<std::string>{"save_download", "reveal_file", "open_external",
                                               "check_update", "install_update"}));
}

}  // namespace
}  // namespace shell
