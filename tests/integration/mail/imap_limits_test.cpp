// The inbox reader is bounded whatever the mailbox server does: an answer that chains literals
// past the cap is dropped without the server's memory growing past the cap, and a server that
// trickles a byte every few seconds is given up at the command's deadline.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include "support/mail_app.hpp"
#include "testing/files.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

constexpr long long kAnswerCapKiB = 64 * 1024;

// A line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
long long status_kib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

nlohmann::json check(MailApp& app) {
    auto client = app.server().client();
    client->set_read_timeout(120s);
    const auto answer = client->Post("/api/bounces/check", "{}", "application/json");
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    return answer ? nlohmann::json::parse(answer->body) : nlohmann::json::object();
}

TEST(ImapLimits, LiteralChainBeyondTheCapIsDroppedWithinTheCapsMemory) {
    MailFolder folder;
    GarbageImap chain(folder, ImapGarbage::kLiteralChain);  // 24 × 8 MiB in one answer
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    app.store_account(smtp_account(1, chain.port()));
    const pid_t pid = app.server().process().pid();
    const long long before = status_kib(pid, "VmRSS");

    const auto state = check(app);
    // The one message is passed over (its answer was too large); the pass itself went well.
    EXPECT_EQ(state["error"], "") << state;
    EXPECT_EQ(state["lastUid"], 1) << state;
    const long long peak = status_kib(pid, "VmHWM");
    std::cout << "resident before the check " << before / 1024 << " MiB, peak " << peak / 1024
              << " MiB\n";
    RecordProperty("peak_rss_kib", std::to_string(peak));
    EXPECT_LT(peak, before + kAnswerCapKiB + 24 * 1024) << "peak " << peak << " KiB";
    const auto log = kovanta::testing::read_file(app.data_dir() / "server.log");
    EXPECT_NE(log.find("uid=1 TooLargeError: "), std::string::npos) << log;
}

TEST(ImapLimits, ServerTricklingABytePerTwoSecondsIsGivenUpAtTheCommandDeadline) {
    MailFolder folder;
    GarbageImap trickle(folder, ImapGarbage::kTrickle);
    // Shorter limits for the test: 3 s without a byte never passes, 5 s for the whole command.
    MailApp app(folder, {.worker = false,
                         .dry_run = false,
                         .env = {{"KOVANTA_MAIL_STALL_SECONDS", "3"},
                                 {"KOVANTA_IMAP_COMMAND_SECONDS", "5"}}});
    app.store_account(smtp_account(1, trickle.port()));
    const auto state = check(app);
    EXPECT_EQ(state["error"], "TimeoutError: 5秒以内に応答が終わりませんでした") << state;
    EXPECT_EQ(state.value("lastUid", 0), 0) << state;
}

}  // namespace
}  // namespace itest
