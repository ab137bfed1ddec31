/*
 * Exercises saving at two levels: save_download directly, and the bridge command with JSON
 * arguments. The direct tests cover naming, parallel saves and failures that must leave the folder
 * empty. The command tests call the handler as the bridge would, with a lambda in place of the
 * real folder lookup and nullptr for the unused event sink. Each test that writes does so in its
 * own TempFolder, so what it counts there is its own work.
 */
#include "services/downloads/save_download.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>
#include <vector>

#include "services/downloads/download_command.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

// Lists the entries themselves without following links, so a dangling link counts as a name too.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Each row gives the requested name, what already occupies the folder, and the name expected on
// disk. Rows with ill-formed UTF-8 expect one U+FFFD per rejected byte here, so the two bytes of
// the cut-off sequence give two. In "../../etc/passwd" the slashes become underscores first and
// then the leading dots are trimmed, leaving "_.._etc_passwd".
TEST(SaveDownload, CleansAndNumbersTheName) {
    struct Case {
        std::string name;
        std::vector<std::string> existing;  // a trailing "/" makes a folder, a leading "@" a link
        std::string saved;
    } const cases[] = {
        {"a/b:c?.csv", {}, "a_b_c_.csv"},
        {"x\\y*z\"<>|.csv", {}, "x_y_z____.csv"},
        {"  report.csv  ", {}, "report.csv"},
        {"...", {}, "download.csv"},
        {"", {}, "download.csv"},
        {" . ", {}, "download.csv"},
        {"report.", {}, "report"},
        {".env", {}, "env"},
        {"\treport.csv", {}, "_report.csv"},
        {"\x7f名前\xc2\x85\xc2\x9f.csv", {}, "_名前__.csv"},
        {"\u3000全角空白.csv\u00a0", {}, "全角空白.csv"},
        {"\xff\xfe.csv", {}, "\ufffd\ufffd.csv"},
        {"\xe3\x81.csv", {}, "\ufffd\ufffd.csv"},  // a cut-off sequence
        {"\xc0\xaf.csv", {}, "\ufffd\ufffd.csv"},  // an overlong "/"
        {"../../etc/passwd", {}, "_.._etc_passwd"},
        {"..\\..\\x", {}, "_.._x"},
        {"companies.csv", {"companies.csv", "companies (1).csv"}, "companies (2).csv"},
        {"report.tar.gz", {"report.tar.gz"}, "report.tar (1).gz"},
        {"data", {"data"}, "data (1)"},
        {".env", {"env"}, "env (1)"},
        {"x.csv", {"x.csv/"}, "x (1).csv"},
        {"link.csv", {"@link.csv"}, "link (1).csv"},
    };
    for (const auto& c : cases) {
        // A new folder per row, otherwise files saved by earlier rows would shift the numbering.
        TempFolder folder;
        for (const auto& name : c.existing) {
            if (name.ends_with('/')) {
                fs::create_directory(folder / name.substr(0, name.size() - 1));
            } else if (name.starts_with('@')) {
                // The target does not exist, so an ordinary existence check that follows links
                // would call this name free. Saving must still move on to " (1)".
                fs::create_symlink(folder / "nowhere", folder / name.substr(1));
            } else {
                folder.write(name, "old");
            }
        }
        const auto path = save_download(folder.path(), c.name, "new bytes");
        EXPECT_EQ(path, folder / c.saved) << c.name;
        EXPECT_EQ(read_file(folder / c.saved), "new bytes") << c.name;
        // Exactly one new entry may appear. This also catches a write through the link, which
        // would create "nowhere".
        EXPECT_EQ(names_in(folder.path()).size(), c.existing.size() + 1) << c.name;
    }
}

// Eight threads compete for one name, and each writes 4096 copies of its own letter, so the
// contents tell which save a file came from.
TEST(SaveDownload, ConcurrentSavesOfOneNameKeepEveryFile) {
    TempFolder folder;
    constexpr int kSaves = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < kSaves; ++i) {
        threads.emplace_back([&folder, i] {
            // i is captured by value because the loop changes it while threads are running.
            save_download(folder.path(), "same.csv", std::string(4096, static_cast<char>('a' + i)));
        });
    }
    for (auto& t : threads) t.join();

    // The numbers must have no gap: "same.csv" and then (1) to (7), whichever thread gets which.
    std::set<std::string> expected{"same.csv"};
    for (int n = 1; n < kSaves; ++n) expected.insert("same (" + std::to_string(n) + ").csv");
    EXPECT_EQ(names_in(folder.path()), expected);
    std::set<char> contents;
    for (const auto& name : expected) {
        const auto text = read_file(folder / name);
        // One repeated letter over the full length shows that no two saves mixed in one file.
        // ASSERT stops here because a wrong text makes the set below meaningless.
        ASSERT_EQ(text, std::string(4096, text[0])) << name;
        contents.insert(text[0]);
    }
    // Eight different letters prove that no save was lost or written twice.
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(kSaves));
}

// The open fails with an error other than EEXIST, which must end the numbering loop instead of
// trying the next number for ever.
TEST(SaveDownload, ANameTooLongForTheFileSystemIsRefused) {
    TempFolder folder;
    try {
        save_download(folder.path(), std::string(10'000, 'a') + ".csv", "x");
        FAIL() << "saved";
    } catch (const DownloadError& e) {
        EXPECT_STREQ(e.what(), "ファイルを保存できません: ファイル名が長すぎます");
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The first write can store 16 of the 1000 bytes and the next one fails, so the file exists with
// partial contents when the clean-up starts.
TEST(SaveDownload, APartlyWrittenFileIsRemoved) {
    TempFolder folder;
    // A file size limit makes the write fail half way (EFBIG instead of the signal).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; ignored, it lets write() return the error instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again below.
    limited.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    try {
        save_download(folder.path(), "big.csv", std::string(1000, 'x'));
    } catch (const DownloadError& e) {
        error = e.what();
    }
    // The limit and the handler apply to the whole process, so both are restored before the
    // checks, which may themselves print or return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(error.starts_with("ファイルを保存できません: ")) << error;
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The bytes include 0 and values above 127, which would expose text handling or a sign error on
// the way from JSON to the file.
TEST(SaveDownloadCommand, WritesTheBytesAndAnswersThePath) {
    TempFolder folder;
    const auto command = save_download_command([&folder] { return folder.path(); });
    EXPECT_EQ(command.name, "save_download");
    const auto reply =
        command.handler({{"fileName", "企業.csv"}, {"contents", {0, 1, 0xEF, 255}}}, nullptr);
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.value, (folder / "企業.csv").string());
    // The explicit length is needed because the literal begins with a zero byte and would
    // otherwise be read as empty.
    EXPECT_EQ(read_file(folder / "企業.csv"), std::string("\x00\x01\xef\xff", 4));
}

// The rows follow the order of the checks: arguments that are no object, a missing or wrong name,
// unusable contents, and finally too many bytes. With the limit of 8, nine valid ones reach the
// size check. {{"0", 1}} builds a JSON object, not an array.
TEST(SaveDownloadCommand, RefusesArgumentsOfTheWrongShape) {
    const std::string name_error = "ファイルを保存できません: ファイル名が文字列ではありません";
    const std::string bytes_error =
        "ファイルを保存できません: 内容がバイト列（0〜255 の整数の配列）ではありません";
    const std::string size_error =
        "ファイルを保存できません: ファイルが大きすぎます（8 バイトまで）";
    struct Case {
        nlohmann::json args;
        std::string error;
    } const cases[] = {
        {nullptr, name_error},
        {nlohmann::json::array({"a.csv"}), name_error},
        {{{"contents", {1}}}, name_error},
        {{{"fileName", 5}, {"contents", {1}}}, name_error},
        {{{"fileName", "a.csv"}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", "abc"}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {{"0", 1}}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {1, 256}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {-1}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {1.5}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {"1"}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", {nullptr}}}, bytes_error},
        {{{"fileName", "a.csv"}, {"contents", std::vector<int>(9, 1)}}, size_error},
    };
    TempFolder folder;
    const auto command = save_download_command([&folder] { return folder.path(); }, 8);
    for (const auto& c : cases) {
        const auto reply = command.handler(c.args, nullptr);
        EXPECT_FALSE(reply.ok) << c.args;
        EXPECT_EQ(reply.error, c.error) << c.args;
    }
    // Checked once after all rows: no refusal may have left a file behind.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The arguments are valid, so the call gets as far as the folder lookup. Its message must arrive
// unchanged, without the save prefix in front.
TEST(SaveDownloadCommand, AFolderThatCannotBeFoundIsReported) {
    const auto command = save_download_command(
        []() -> fs::path { throw DownloadError("ダウンロードフォルダを取得できません: テスト"); });
    const auto reply = command.handler({{"fileName", "a"}, {"contents", {1}}}, nullptr);
    EXPECT_EQ(reply.error, "ダウンロードフォルダを取得できません: テスト");
}

}  // namespace
}  // namespace shell
