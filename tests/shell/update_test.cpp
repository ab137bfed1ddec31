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
#include "services/testing/tar_builder.hpp"
#include "shell_fixture.hpp"
#include "testing/files.hpp"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using nlohmann::json;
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

// The user's way through the update panel: wait for it, press 更新して再起動, and report the
// failure line it shows.
constexpr const char* kPanelFailureScript = R"(
    const tick = () => new Promise((r) => setTimeout(r, 100));
    const button = () => [...document.querySelectorAll('button')]
        .find((b) => b.textContent === '更新して再起動');
    for (let i = 0; i < 600 && !button(); i++) await tick();
    if (!button()) return { error: 'no update panel' };
    button().click();
    for (let i = 0; i < 900; i++) {
      const line = [...document.querySelectorAll('p')].map((p) => p.textContent)
          .find((t) => t.startsWith('更新に失敗しました: '));
      if (line) return { line };
      await tick();
    }
    return { error: 'no failure line' };)";

// An installed program of the current version in a folder of its own, and the release double
// offering the next version.
class UpdateTest : public ShellTest {
  protected:
    UpdateTest() {
        fs::create_directories(program_);
        fs::copy_file(kShellProgram, program_ / "kovanta");
        fs::create_symlink(kServerProgram, program_ / "kovanta-server");
        next_program_ = read_file(kNextShellProgram);
        payload_ =
            shell::testing::make_tar_gz({{"kovanta", next_program_, TarEntry::Kind::kFile, 0755}});
        std::ofstream(folder() / "kovanta-next.tar.gz", std::ios::binary) << payload_;
    }

    void offer(const std::string& signature, const json& faults = json::object()) {
        json release = {{"version", KOVANTA_NEXT_VERSION},
                        {"notes", "不具合の修正"},
                        {"url", fakes_.base_url() + "/releases/kovanta-next.tar.gz"},
                        {"signature", signature},
                        {"payload_file", (folder() / "kovanta-next.tar.gz").string()}};
        release.update(faults);
        fakes_.reset();
        fakes_.set_config({{"release", release}});
    }

    std::unique_ptr<itest::ChildProcess> launch_installed(const std::string& script) {
        return launch(script, program_ / "kovanta",
                      {{"KOVANTA_RELEASE_URL", fakes_.base_url()},
                       {"KOVANTA_UPDATE_PUBLIC_KEY", signer_.public_key()}});
    }

    // The program folder's entries, hidden scratch files included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(program_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Signed as the release `version` of `os`, as scripts/sign-release signs.
    std::string sign(const std::string& payload, const std::string& version = KOVANTA_NEXT_VERSION,
                     const std::string& os = std::string(shell::release_os())) const {
        return signer_.sign(payload, true, shell::testing::release_comment(version, os));
    }

    // The panel's failure line for this offer; the window, its server and the program folder
    // are checked to be as before.
    void expect_panel_failure(const std::string& line) {
        const std::string old_program = read_file(program_ / "kovanta");
        auto shell = launch_installed(kPanelFailureScript);
        const auto server = server_of(shell->pid());
        ASSERT_TRUE(server);
        const json result = result_of(script_line(*shell, "test-script: ", 120s));
        EXPECT_EQ(result.value("line", ""), line) << result << shell->output();
        EXPECT_TRUE(shell->running());
        EXPECT_TRUE(running(*server));
        EXPECT_EQ(read_file(program_ / "kovanta"), old_program);
        EXPECT_EQ(entries(), (std::vector<std::string>{"kovanta", "kovanta-server"}));
        EXPECT_EQ(close_window(display(), *shell), 0);
    }

    const fs::path program_ = folder() / "program";
    std::string next_program_;
    std::string payload_;
    const shell::testing::MinisignSigner signer_;
    const fakes::FakesProcess fakes_;
};

TEST_F(UpdateTest, ASignedUpdateIsInstalledAndTheProgramRestartsAsTheNewVersion) {
    offer(sign(payload_));
    auto shell = launch_installed(kUpdateScript);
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
    const json checks = fakes_.requests();
    EXPECT_TRUE(std::any_of(checks.begin(), checks.end(), [](const json& request) {
        return request.value("path", "").ends_with(std::string("/") + KOVANTA_NEXT_VERSION);
    })) << checks;
    EXPECT_TRUE(fs::equivalent(fs::read_symlink("/proc/" + std::to_string(shell->pid()) + "/exe"),
                               program_ / "kovanta"));
    EXPECT_EQ(read_file(program_ / "kovanta"), next_program_);
    EXPECT_FALSE(running(*first_server));
    ASSERT_TRUE(server_of(shell->pid()));

    // Nothing left over beside the program: the download, the unpacked and the old files are gone.
    EXPECT_EQ(entries(), (std::vector<std::string>{"kovanta", "kovanta-server"}));
    EXPECT_EQ(close_window(display(), *shell), 0);
}

// A bad signature, a download cut short and a server that stops sending: the panel says why, the
// window and its server go on, and the program folder holds the old version untouched.
TEST_F(UpdateTest, AFailedUpdateLeavesTheOldVersionRunningAndThePanelSaysWhy) {
    struct Case {
        const char* name;
        std::string signature;
        json faults;
        std::string line;
    } const cases[] = {
        {"signature", sign("other bytes"), json::object(),
         "更新に失敗しました: 署名が一致しません"},
        {"truncated",
         sign(payload_),
         {{"truncate_after", 4096}},
         "更新に失敗しました: ダウンロードが途中で切れました"},
        {"stalled",
         sign(payload_),
         {{"stall_after", 4096}, {"stall_ms", 45000}},
         "更新に失敗しました: ダウンロードが止まりました（30 秒間データが届きません）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.signature, c.faults);
        expect_panel_failure(c.line);
        if (std::string(c.name) == "stalled")
            display().screenshot(kScreenshotFolder / "update-failed.png");
    }
}

// What the signature vouches for decides, not the server's answer: a correctly signed older
// release or another platform's build offered as the next version, a version in the answer that
// is not the signed one, and a download redirected to plain http are all refused.
TEST_F(UpdateTest, OnlyTheSignedNextReleaseOfThisPlatformOverHttpsIsInstalled) {
    const json to_http = {
        {"path", "/moved/kovanta-next.tar.gz"},
        {"status", 302},
        {"headers", {{"Location", fakes_.base_url() + "/releases/kovanta-next.tar.gz"}}}};
    struct Case {
        const char* name;
        std::string signature;
        json faults;
        json script;
        std::string line;
    } const cases[] = {
        {"an older release", sign(payload_, "0.9.0"), json::object(), nullptr,
         "更新に失敗しました: 署名された更新は現在のバージョンより新しくありません（0.9.0）"},
        {"another platform", sign(payload_, KOVANTA_NEXT_VERSION, "windows"), json::object(),
         nullptr,
         std::string("更新に失敗しました: 署名された更新は別の環境のものです（windows ") +
             std::string(shell::release_arch()) + "）"},
        {"another version than the answer's", sign(payload_, "9.0.0"), json::object(), nullptr,
         std::string(
             "更新に失敗しました: 署名された更新のバージョン（9.0.0）が更新サーバーの応答（") +
             KOVANTA_NEXT_VERSION + "）と一致しません"},
        {"redirected to http",
         sign(payload_),
         {{"url", fakes_.base_url() + "/moved/kovanta-next.tar.gz"}},
         to_http,
         "更新に失敗しました: 更新サーバーが https 以外のアドレスへ転送しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.signature, c.faults);
        if (!c.script.is_null()) fakes_.script(c.script);
        expect_panel_failure(c.line);
    }
}

}  // namespace
}  // namespace shelltest
