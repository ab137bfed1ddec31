/*
 * Checks process_alive on the running process, on non-positive ids and on a child that has ended.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.hpp"

TEST(ProcessAlive, SelfIsAliveAndReapedChildIsGone) {
    EXPECT_TRUE(platform::process_alive(platform::current_process_id()));
    EXPECT_FALSE(platform::process_alive(0));
    EXPECT_FALSE(platform::process_alive(-5));

    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is reaped, the ended child is a zombie that kill with signal 0 still finds.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(platform::process_alive(child));
}
