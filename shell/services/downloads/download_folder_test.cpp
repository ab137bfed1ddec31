/*
 * Runs download_folder against a scratch home, so the real user's folders are not involved. The
 * fixture redirects two environment variables and puts them back afterwards. One test walks a
 * table of user-dirs files and expected folders, the other puts a plain file where the folder
 * belongs.
 */
#include "services/downloads/download_folder.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "platform/environment.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::TempFolder;

// Points HOME and XDG_CONFIG_HOME at a scratch folder for one test.
class DownloadFolderTest : public ::testing::Test {
  protected:
    // The old values are read in the initialiser list, before the body overwrites the variables.
    DownloadFolderTest()
        : home_(platform::get_env("HOME")), config_(platform::get_env("XDG_CONFIG_HOME")) {
        platform::set_env("HOME", scratch_.path().string());
        platform::set_env("XDG_CONFIG_HOME", (scratch_ / "config").string());
    }
    // Runs before scratch_ is destroyed. An XDG_CONFIG_HOME that was unset is removed again rather
    // than left empty.
    ~DownloadFolderTest() override {
        platform::set_env("HOME", home_.value_or(""));
        if (config_)
            platform::set_env("XDG_CONFIG_HOME", *config_);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    TempFolder scratch_;
    std::optional<std::string> home_, config_;
};

TEST_F(DownloadFolderTest, FollowsTheUserDirsFileAndCreatesTheFolder) {
    struct Case {
        std::string dirs_file;  // empty: no file
        std::string expected;   // below the scratch home
    } const cases[] = {
        {"", "Downloads"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "Downloads"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n", "ダウンロード"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "b"},
        {"XDG_DOWNLOAD_DIR=\"" + scratch_.path().string() + "/abs\"\n", "abs"},
        {"XDG_DOWNLOAD_DIR=\"relative\"\n", "Downloads"},
    };
    for (const auto& c : cases) {
        // Clears the previous row's settings. Folders created by earlier rows stay, so the later
        // "Downloads" rows also cover a folder that already exists.
        fs::remove_all(scratch_ / "config");
        if (!c.dirs_file.empty()) scratch_.write("config/user-dirs.dirs", c.dirs_file);
        EXPECT_EQ(download_folder(), scratch_ / c.expected) << c.dirs_file;
        EXPECT_TRUE(fs::is_directory(scratch_ / c.expected)) << c.dirs_file;
    }
}

TEST_F(DownloadFolderTest, AFileInThePlaceOfTheFolderIsAnError) {
    // With no user-dirs file the lookup falls back to Downloads, which is a file here.
    scratch_.write("Downloads", "not a folder");
    try {
        download_folder();
        FAIL() << "no error";
    } catch (const DownloadError& e) {
        // Only the prefix is compared, because the rest depends on which check fails first.
        EXPECT_TRUE(std::string(e.what()).starts_with("ダウンロードフォルダを取得できません: "))
            << e.what();
    }
}

}  // namespace
}  // namespace shell
