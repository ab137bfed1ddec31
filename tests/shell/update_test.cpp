// The update as the user gets it: the page checks, installs a signed release from kovanta-fakes'
// release server and restarts, and the program that comes back is the next version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/fakes_process.hpp"
#include "services/testing/minisign_signer.hpp"
#include "services/testing/scratch_folder.hpp"
#include "services/testing/tar_builder.hpp"
#include "shell_fixture.hpp"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::testing::ScratchFolder;
using shell::testing::TarEntry;

const fs::path kNextShellProgram = KOVANTA_NEXT_SHELL_BINARY;
const fs::path kServerProgram = KOVANTA_SERVER_BINARY;

// Each page load: ask for an update; the first load installs it and restarts, the load after the
// restart reports what the check says then.
constexpr const char* kUpdateScript = R"(
    const shell = window.__KOVANTA_SHELL__;
    const offer = await shell.invoke('check_update');
    if (localStorage.getItem('updated')) return { after: offer };
    localStorage.setItem('updated', '1');
    const events = new Set();
    await shell.invoke('install_update', { version: offer.version }, (e) => events.add(e.event));
    setTimeout(() => shell.invoke('restart_app'), 500);
    return { before: offer, events: [...events] };)";

TEST_F(ShellTest, ASignedUpdateIsInstalledAndTheProgramRestartsAsTheNewVersion) {
    // A program folder of its own, as an installation has: the shell, and the server beside it.
    const fs::path program = folder() / "program";
    fs::create_directories(program);
    fs::copy_file(kShellProgram, program / "kovanta");
    fs::create_symlink(kServerProgram, program / "kovanta-server");

    const std::string next_program = ScratchFolder::read(kNextShellProgram);
    const std::string payload =
        shell::testing::make_tar_gz({{"kovanta", next_program, TarEntry::Kind::kFile, 0755}});
    const auto payload_file = folder() / "kovanta-next.tar.gz";
    {
        std::ofstream out(payload_file, std::ios::binary);
        out << payload;
    }
    const shell::testing::MinisignSigner signer;
    const fakes::FakesProcess fakes;
    fakes.set_config({{"release",
                       {{"version", KOVANTA_NEXT_VERSION},
                        {"notes", "不具合の修正"},
                        {"url", fakes.base_url() + "/releases/kovanta-next.tar.gz"},
                        {"signature", signer.sign(payload)},
                        {"payload_file", payload_file.string()}}}});

    auto shell = launch(kUpdateScript, program / "kovanta",
                        {{"KOVANTA_RELEASE_URL", fakes.base_url()},
                         {"KOVANTA_UPDATE_PUBLIC_KEY", signer.public_key()}});
    const auto first_server = server_of(shell->pid());
    ASSERT_TRUE(first_server);
    const json before = result_of(script_line(*shell, "test-script: ", 120s));
    ASSERT_TRUE(before.contains("before")) << shell->output();
    EXPECT_EQ(before["before"]["currentVersion"], KOVANTA_CURRENT_VERSION);
    EXPECT_EQ(before["before"]["version"], KOVANTA_NEXT_VERSION);
    EXPECT_EQ(before["events"], json({"Started", "Progress", "Finished"}));

    // Restarted in place as the next version: it asks as that version and finds nothing newer.
    const json after = result_of(script_line(*shell, "test-script: {\"after\"", 120s));
    ASSERT_TRUE(after.is_object()) << shell->output();
    EXPECT_TRUE(after["after"].is_null()) << after;
    const json checks = fakes.requests();
    EXPECT_TRUE(std::any_of(checks.begin(), checks.end(), [](const json& request) {
        return request.value("path", "").ends_with(std::string("/") + KOVANTA_NEXT_VERSION);
    })) << checks;
    EXPECT_TRUE(fs::equivalent(fs::read_symlink("/proc/" + std::to_string(shell->pid()) + "/exe"),
                               program / "kovanta"));
    EXPECT_EQ(ScratchFolder::read(program / "kovanta"), next_program);
    EXPECT_FALSE(running(*first_server));
    ASSERT_TRUE(server_of(shell->pid()));

    // Nothing left over beside the program: the download, the unpacked and the old files are gone.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kovanta", "kovanta-server"}));
    EXPECT_EQ(close_window(display(), *shell), 0);
}

}  // namespace
}  // namespace shelltest
