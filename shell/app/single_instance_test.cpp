#include "app/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace shell {
namespace {

std::string unique_name(const char* what) {
    return std::string("kovanta-test.") + what + "." + std::to_string(::getpid());
}

TEST(SingleInstance, FirstClaimWinsAndTheSecondHandsOverToIt) {
    const auto name = unique_name("handover");
    auto first = SingleInstance::claim(name);
    ASSERT_TRUE(first);
    std::atomic<int> raised{0};
    first->listen([&] { ++raised; });

    EXPECT_FALSE(SingleInstance::claim(name));
    EXPECT_EQ(claim_or_hand_over(name), nullptr);
    EXPECT_TRUE(SingleInstance::hand_over(name));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (raised < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(raised, 2);
}

TEST(SingleInstance, NameIsFreeAgainOnceTheHolderIsGone) {
    const auto name = unique_name("free");
    EXPECT_FALSE(SingleInstance::hand_over(name));
    // A holder's name is released when its process ends (or execs), whatever way it ends.
    const pid_t child = ::fork();
    if (child == 0) {
        auto held = SingleInstance::claim(name);
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(SingleInstance::claim(name));
}

TEST(SingleInstance, DefaultNameCarriesIdentifierAndUser) {
    EXPECT_EQ(SingleInstance::default_name(),
              "jp.kovanta.desktop.single-instance." + std::to_string(::getuid()));
}

}  // namespace
}  // namespace shell
