// The inbox pass cut short: a connection that drops, or the server ending in the middle of a slow
// check. The pass stops where it got to and says why; the next check goes on from the last message
// it read, so a request to stop that lay behind the cut is still applied.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "support/imap_reader.hpp"
#include "support/mail_app.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

constexpr int kMessages = 50;
constexpr const char* kSentId = "sent-0001@test-shoji.jp";

std::string stranger_mail(int n) {
    return "From: customer" + std::to_string(n) +
           "@example.jp\nTo: sales@test-shoji.jp\nSubject: お問い合わせ\n"
           "Message-ID: <mail-" +
           std::to_string(n) + "@example.jp>\n\nよろしくお願いします。\n";
}

std::string stop_reply() {
    return "From: taro@target.co.jp\nTo: reply@test-shoji.jp\nSubject: Re: ご案内\n"
           "Message-ID: <stop-1@target.co.jp>\nIn-Reply-To: <" +
           std::string(kSentId) +
           ">\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: 8bit\n\n配信停止でお願いします。\n";
}

// 49 ordinary messages, then the request to stop as the last UID: the stop lies behind any cut.
void fill_inbox(const MailFolder& folder, const Dovecot& dovecot) {
    for (int n = 1; n < kMessages; ++n) folder.deliver(stranger_mail(n));
    folder.share();
    const ImapLogin login{dovecot.port(), kMailUser, kMailPassword, folder.ca_file().string()};
    ASSERT_EQ(imap_uids(login).size(), size_t(kMessages - 1));  // UIDs given in this order
    folder.deliver(stop_reply());
    folder.share();
    ASSERT_EQ(imap_uids(login).back(), kMessages);
}

// A mail the tenant sent to the one who will ask to stop, and one still queued for them.
std::string sent_and_queued(MailApp& app) {
    auto& seed = app.seed();
    const auto company = seed.company("宛先商事");
    const auto sent = seed.message(company, "email", "送信済み", "taro@target.co.jp");
    seed.exec("UPDATE messages SET rfc_message_id = ? WHERE id = ?", kSentId, sent);
    const auto queued = seed.message(company, "email", "送信予約", "taro@target.co.jp");
    seed.exec("UPDATE messages SET scheduled_at = '2099-01-01T09:00' WHERE id = ?", queued);
    return queued;
}

nlohmann::json bounce_state(MailApp& app) {
    return nlohmann::json::parse(
        app.seed().text("SELECT json_extract(options, '$.bounce') FROM tenants"));
}

bool stop_applied(MailApp& app, const std::string& queued) {
    return app.seed().count(
               "SELECT COUNT(*) FROM suppressions WHERE value = "
               "'taro@target.co.jp'") == 1 &&
           app.seed().text("SELECT status FROM messages WHERE id = ?", queued) == "送信停止";
}

TEST(InboxInterruption, DroppedConnectionEndsTheCheckAndTheNextGoesOnFromTheLastMessageRead) {
    MailFolder folder;
    Dovecot dovecot(folder);
    fill_inbox(folder, dovecot);
    ImapProxy imap(folder, dovecot, {.cut_at_fetch = 2});
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    app.store_account(smtp_account(1, imap.port()));
    const auto queued = sent_and_queued(app);
    auto client = app.server().client();

    auto answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    auto state = nlohmann::json::parse(answer->body);
    EXPECT_EQ(state["error"].get<std::string>().rfind("ConnectionError: ", 0), 0u) << state;
    EXPECT_EQ(state["lastUid"], 1) << state;  // the one message read before the cut
    EXPECT_FALSE(stop_applied(app, queued));
    // The settings card and the dashboard read the stored state through the snapshot.
    const auto snapshot = client->Get("/api/bootstrap");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(nlohmann::json::parse(snapshot->body)["options"]["bounce"]["error"], state["error"]);

    answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer && answer->status == 200);
    state = nlohmann::json::parse(answer->body);
    EXPECT_EQ(state["error"], "") << state;
    EXPECT_EQ(state["lastUid"], kMessages);
    EXPECT_TRUE(stop_applied(app, queued));
    // From UID 2 on: 49 header fetches and the whole of the reply, after the two of the first try.
    EXPECT_EQ(imap.fetches(), 2 + (kMessages - 1) + 1);
}

TEST(InboxInterruption, ServerStoppedInTheMiddleOfASlowCheckGoesOnAfterTheRestart) {
    MailFolder folder;
    Dovecot dovecot(folder);
    fill_inbox(folder, dovecot);
    ImapProxy imap(folder, dovecot, {.fetch_delay_seconds = 0.1});
    MailApp app(folder);  // the worker checks the inbox of a tenant that has sent mail
    app.store_account(smtp_account(1, imap.port()));
    const auto queued = sent_and_queued(app);

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (imap.fetches() < 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(imap.fetches(), 10);
    app.server().process().kill_now(SIGTERM);
    ASSERT_TRUE(app.server().process().wait_exit(15s).has_value());

    const auto state = bounce_state(app);
    EXPECT_EQ(state["error"].get<std::string>().rfind("AbortedError: ", 0), 0u) << state;
    const long long last = state["lastUid"];
    EXPECT_GE(last, 9) << state;
    EXPECT_LT(last, kMessages) << state;
    EXPECT_FALSE(stop_applied(app, queued));

    const int before_restart = imap.fetches();
    app.restart();
    const auto applied_by = std::chrono::steady_clock::now() + 30s;
    const auto done = [&] {
        return stop_applied(app, queued) && bounce_state(app)["lastUid"] == kMessages;
    };
    while (!done() && std::chrono::steady_clock::now() < applied_by) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(stop_applied(app, queued));
    EXPECT_EQ(bounce_state(app)["lastUid"], kMessages) << bounce_state(app);
    // The check after the restart started behind the last message read, not over again.
    EXPECT_EQ(imap.fetches() - before_restart, (kMessages - last) + 1);
}

}  // namespace
}  // namespace itest
