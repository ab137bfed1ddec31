/*
 * Runs the two opener commands through their handlers against an opener that records what it is
 * asked, so nothing is started on the desktop. The tables pair arguments with the exact error text
 * the page would show; an empty text means success. The last two tests run the real opener instead
 * and steer which xdg-open it finds by changing PATH, which belongs to the whole process and is
 * put back afterwards.
 */
#include "services/opener/opener_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/environment.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

// Records what it was asked; `file_manager` says whether a file manager answers.
class FakeOpener : public Opener {
  public:
    void open_uri(const std::string& uri) override { opened.push_back(uri); }
    bool show_item(const std::string& file_uri) override {
        shown.push_back(file_uri);
        return file_manager;
    }
    // Set to false, show_item still records the address but reports failure, which sends the
    // command down its fallback path.
    bool file_manager = true;
    std::vector<std::string> opened;
    std::vector<std::string> shown;
};

TEST(OpenExternal, OpensOnlyWebMailAndTelephoneAddresses) {
    const std::string refused =
        "外部のアドレスを開けません: http, https, mailto, tel 以外のアドレスは開けません";
    const std::string malformed = "外部のアドレスを開けません: アドレスの形式が正しくありません";
    // The pairs in braces become a JSON object, while the nullptr entry is a JSON null, that is, a
    // call without arguments. The line break and the 40,008-character address have an allowed
    // scheme and fail on their form, hence the other text.
    struct Case {
        nlohmann::json args;
        std::string error;  // empty: opened
    } const cases[] = {
        {{{"url", "https://example.jp/a?b=c"}}, ""},
        {{{"url", "HTTP://example.jp"}}, ""},
        {{{"url", "mailto:a@example.jp?subject=件名"}}, ""},
        {{{"url", "TeL:078-000-0000"}}, ""},
        {{{"url", "file:///etc/passwd"}}, refused},
        {{{"url", "javascript:alert(1)"}}, refused},
        {{{"url", "/usr/bin/xterm"}}, refused},
        {{{"url", "-e https://example.jp"}}, refused},
        {{{"url", "httpx://example.jp"}}, refused},
        {{{"url", ""}}, refused},
        {{{"url", "https://example.jp/\na"}}, malformed},
        {{{"url", "https://" + std::string(40'000, 'a')}}, malformed},
        {{{"url", 5}}, "外部のアドレスを開けません: アドレスが文字列ではありません"},
        {nullptr, "外部のアドレスを開けません: アドレスが文字列ではありません"},
    };
    // A fresh opener for each case keeps `opened` limited to what this one call did.
    for (const auto& c : cases) {
        auto opener = std::make_shared<FakeOpener>();
        const auto reply = open_external_command(opener).handler(c.args, nullptr);
        EXPECT_EQ(reply.error, c.error) << c.args;
        EXPECT_EQ(reply.ok, c.error.empty()) << c.args;
        const std::vector<std::string> expected =
            c.error.empty() ? std::vector{c.args["url"].get<std::string>()}
                            : std::vector<std::string>{};
        EXPECT_EQ(opener->opened, expected) << c.args;
    }
}

class RevealFileTest : public ::testing::Test {
  protected:
    CommandReply reveal(const nlohmann::json& args) {
        return reveal_file_command(opener_, [this] { return downloads_; }).handler(args, nullptr);
    }
    TempFolder scratch_;
    // Built from scratch_, so it has to stay declared after it.
    fs::path downloads_ = scratch_ / "Downloads";
    std::shared_ptr<FakeOpener> opener_ = std::make_shared<FakeOpener>();
};

TEST_F(RevealFileTest, ShowsAFileOfTheDownloadFolderOrOpensItsFolder) {
    scratch_.write("Downloads/企業 一覧.csv", "x");
    const auto reply = reveal({{"path", (downloads_ / "企業 一覧.csv").string()}});
    ASSERT_TRUE(reply.ok) << reply.error;
    // Each UTF-8 byte outside the plain characters is expected as % and two upper-case hex digits:
    // 企 becomes %E4%BC%81 and the space %20. The folder part is joined unescaped, so the temporary
    // path must need no escaping.
    const std::string uri =
        "file://" + downloads_.string() + "/%E4%BC%81%E6%A5%AD%20%E4%B8%80%E8%A6%A7.csv";
    EXPECT_EQ(opener_->shown, std::vector{uri});
    EXPECT_TRUE(opener_->opened.empty());

    opener_->file_manager = false;
    ASSERT_TRUE(reveal({{"path", (downloads_ / "企業 一覧.csv").string()}}).ok);
    // The fallback opens the folder's address, not the file's, so the CSV itself is not launched.
    EXPECT_EQ(opener_->opened, std::vector{"file://" + downloads_.string()});
}

TEST_F(RevealFileTest, RefusesEverythingButAnExistingFileInside) {
    scratch_.write("Downloads/a.csv", "x");
    scratch_.write("Downloads/sub/b.csv", "x");
    scratch_.write("secret.txt", "x");
    // The link lies inside the folder but leads outside, so a check of the path's text alone would
    // let it through.
    fs::create_symlink(scratch_ / "secret.txt", downloads_ / "link.txt");
    const std::string outside =
        "ファイルを表示できません: ダウンロードフォルダの中のファイルではありません";
    // The relative path is refused although such a file exists, and the download folder itself
    // counts as outside. A subfolder and a missing file are inside, so they get their own texts.
    struct Case {
        nlohmann::json path;
        std::string error;
    } const cases[] = {
        {(scratch_ / "secret.txt").string(), outside},
        {(downloads_ / "../secret.txt").string(), outside},
        {(downloads_ / "link.txt").string(), outside},
        {"Downloads/a.csv", outside},
        {"/", outside},
        {downloads_.string(), outside},
        {(downloads_ / "sub").string(), "ファイルを表示できません: ファイルではありません"},
        {(downloads_ / "missing.csv").string(),
         "ファイルを表示できません: ファイルが見つかりません"},
        {7, "ファイルを表示できません: パスが文字列ではありません"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reveal({{"path", c.path}}).error, c.error) << c.path;
    }
    // One opener serves the whole loop, so these two lines cover every refusal; they must come
    // before the accepted call below, which records an entry.
    EXPECT_TRUE(opener_->shown.empty());
    EXPECT_TRUE(opener_->opened.empty());
    EXPECT_TRUE(reveal({{"path", (downloads_ / "sub/b.csv").string()}}).ok);
}

// The real opener starts whatever `xdg-open` PATH leads to, with the address as one argument.
TEST(SystemOpener, StartsXdgOpenWithTheAddressAsOneArgument) {
    TempFolder bin;
    const auto log = bin / "args";
    // The script writes to a second name and renames it, so the log is complete as soon as it
    // exists and the wait below cannot read half of it.
    bin.write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + log.string() +
                              ".tmp'\nmv '" + log.string() + ".tmp' '" + log.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const auto path = platform::get_env("PATH");
    // The old PATH stays behind the new folder because the script itself needs mv.
    platform::set_env("PATH", bin.path().string() + ":" + path.value_or("/usr/bin:/bin"));
    // A shell would split this at the space and the semicolon and run id; the text must arrive
    // untouched.
    SystemOpener().open_uri("https://example.jp/?q=a b;$(id)");
    platform::set_env("PATH", path.value_or(""));

    // open_uri returns without waiting for the script, so this polls for up to 200 × 10 ms, about
    // two seconds.
    for (int i = 0; i < 200 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // printf repeats its format for each argument: first the argument count, then the address,
    // each followed by a bar.
    EXPECT_EQ(read_file(log), "1|https://example.jp/?q=a b;$(id)|");
}

TEST(SystemOpener, AMissingHandlerIsAnError) {
    const auto path = platform::get_env("PATH");
    TempFolder empty;
    // With only an empty folder to search, the spawn fails and its error number becomes an
    // OpenerError.
    platform::set_env("PATH", empty.path().string());
    EXPECT_THROW(SystemOpener().open_uri("https://example.jp/"), OpenerError);
    platform::set_env("PATH", path.value_or(""));
}

}  // namespace
}  // namespace shell
