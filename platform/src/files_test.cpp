#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("files-test-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(CreatePrivateFile, OwnerOnlyWholeAndNothingLeftBeside) {
    Folder folder;
    const auto file = folder.path / "secret.key";
    EXPECT_TRUE(create_private_file(file, "abc"));
    EXPECT_EQ(read(file), "abc");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(CreatePrivateFile, NeverReplacesAFileEvenWhenStartsRace) {
    Folder folder;
    const auto file = folder.path / "secret.key";
    std::vector<std::thread> starts;
    std::vector<int> created(8, 0);
    for (int i = 0; i < 8; ++i) {
        starts.emplace_back([&, i] { created[i] = create_private_file(file, std::to_string(i)); });
    }
    for (auto& t : starts) t.join();
    int winners = 0;
    for (int c : created) winners += c;
    EXPECT_EQ(winners, 1);
    const auto kept = read(file);
    EXPECT_FALSE(create_private_file(file, "later"));
    EXPECT_EQ(read(file), kept);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace platform
