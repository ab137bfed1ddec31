/*
 * Exercises claiming, handing over and releasing the name with real sockets and forked processes.
 * The parameterised tests run for both kinds of name, chosen through XDG_RUNTIME_DIR, which is
 * read again on every claim and hand-over. The last tests cover a name held by another user and
 * the form of the default name.
 */
#include "app/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/environment.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs that overlap from claiming each other's names.
std::string unique_name(const char* what) {
    return std::string("kovanta-test.") + what + "." + std::to_string(::getpid());
}

// Runs each test with the name in a private runtime folder, and once more in the abstract
// namespace (no runtime folder).
class SingleInstanceTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        saved_ = platform::get_env("XDG_RUNTIME_DIR");
        if (GetParam()) {
            folder_ = fs::temp_directory_path() / unique_name("runtime");
            fs::create_directories(folder_);
            // Group and other permissions must all be off: with 0755, for example, private_folder
            // refuses the folder and the test would silently use the abstract name instead.
            fs::permissions(folder_, fs::perms::owner_all);
            platform::set_env("XDG_RUNTIME_DIR", folder_.string());
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    void TearDown() override {
        if (saved_) {
            platform::set_env("XDG_RUNTIME_DIR", *saved_);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    fs::path folder_;
    std::optional<std::string> saved_;
};

INSTANTIATE_TEST_SUITE_P(Where, SingleInstanceTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "RuntimeFolder" : "Abstract";
                         });

TEST_P(SingleInstanceTest, FirstClaimWinsAndTheSecondHandsOverToIt) {
    const auto name = unique_name("handover");
    auto first = SingleInstance::claim(name);
    ASSERT_TRUE(first);
    std::atomic<int> raised{0};
    first->listen([&] { ++raised; });

    // With a socket file this claim probes the holder by connecting and closing without a word,
    // which must not count as a raise.
    EXPECT_FALSE(SingleInstance::claim(name));
    EXPECT_EQ(claim_or_hand_over(name), nullptr);
    EXPECT_TRUE(SingleInstance::hand_over(name));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (raised < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One raise comes from claim_or_hand_over and one from the direct hand_over. They arrive on
    // the listener's thread, hence the polling above.
    EXPECT_EQ(raised, 2);
}

TEST_P(SingleInstanceTest, NameIsFreeAgainOnceTheHolderIsGone) {
    const auto name = unique_name("free");
    EXPECT_FALSE(SingleInstance::hand_over(name));
    // A holder's name is released when its process ends (or execs), whatever way it ends; a
    // socket file it leaves behind is found stale. The holder ends without a destructor running.
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit skips destructors, as a crash would. In the runtime folder the socket file stays,
        // so the parent's claim meets EADDRINUSE, finds the connection refused, removes the file
        // and binds again. An abstract name vanishes with its last socket.
        auto held = SingleInstance::claim(name);
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(SingleInstance::claim(name));
}

// Another local user binding our abstract name first must not lock us out of our own program.
TEST(SingleInstanceSquatter, AnotherUsersSocketDoesNotTakeTheNameInTheRuntimeFolder) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto name = unique_name("squat");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        // Gives up root in the child, so that same_user sees a peer with a different user id.
        if (::setuid(65534) != 0) ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The first byte of sun_path stays NUL, which makes the name abstract. The length must end
        // exactly after the name, as in endpoint_for, because every byte it covers belongs to an
        // abstract name.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0)
            ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the squatter has bound and listens; otherwise the claim below could come first.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    const auto folder = fs::temp_directory_path() / unique_name("squat-runtime");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const auto saved = platform::get_env("XDG_RUNTIME_DIR");
    platform::set_env("XDG_RUNTIME_DIR", folder.string());
    // The name now lies in the folder as a file, a different address from the squatter's abstract
    // one, so the first claim succeeds.
    EXPECT_TRUE(claim_or_hand_over(name));
    if (saved) {
        platform::set_env("XDG_RUNTIME_DIR", *saved);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Without a private folder the squatter wins, and the launch says so instead of hanging.
    ::unsetenv("XDG_RUNTIME_DIR");
    // Every claim fails because the name is bound, and every hand_over fails because the peer is
    // another user. After 20 attempts with 50 ms pauses, at least a second, the loop gives up and
    // throws. The squatter never accepts, so connects may also run into their 500 ms timeout once
    // its backlog is full.
    EXPECT_THROW(claim_or_hand_over(name), std::runtime_error);
    if (saved) platform::set_env("XDG_RUNTIME_DIR", *saved);

    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    fs::remove_all(folder);
}

TEST(SingleInstanceName, DefaultNameCarriesIdentifierAndUser) {
    EXPECT_EQ(SingleInstance::default_name(),
              "jp.kovanta.desktop.single-instance." + std::to_string(::getuid()));
}

}  // namespace
}  // namespace shell
