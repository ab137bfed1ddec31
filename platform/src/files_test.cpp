/*
 * Checks create_private_file in a real folder: content, permissions, and that one of several
 * racing callers wins. Counting the folder's entries shows whether a temporary file stayed behind,
 * since the iterator also lists names that start with a dot.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;

TEST(CreatePrivateFile, OwnerOnlyWholeAndNothingLeftBeside) {
    TempFolder folder;
    const auto file = folder.path() / "secret.key";
    EXPECT_TRUE(create_private_file(file, "abc"));
    EXPECT_EQ(read_file(file), "abc");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(CreatePrivateFile, NeverReplacesAFileEvenWhenStartsRace) {
    TempFolder folder;
    const auto file = folder.path() / "secret.key";
    std::vector<std::thread> starts;
    // Elements of vector<bool> share bytes; with int each thread writes to memory of its own.
    std::vector<int> created(8, 0);
    for (int i = 0; i < 8; ++i) {
        starts.emplace_back([&, i] { created[i] = create_private_file(file, std::to_string(i)); });
    }
    for (auto& t : starts) t.join();
    int winners = 0;
    for (int c : created) winners += c;
    EXPECT_EQ(winners, 1);
    // Which thread won is not known, so the content is only compared with itself after the later
    // attempt.
    const auto kept = read_file(file);
    EXPECT_FALSE(create_private_file(file, "later"));
    EXPECT_EQ(read_file(file), kept);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace platform
