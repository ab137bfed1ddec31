// A real report in the Dovecot inbox, handled end to end by the worker and by the check endpoint.
#include <gtest/gtest.h>

#include <thread>

#include "support/imap_reader.hpp"
#include "support/mail_app.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

// Runs the server against local mail servers to check how a delivery report turns into a failed
// message and a suppressed address, and how a check that cannot read the mailbox answers. The
// function builds such a report, with the address in both the recipient and the diagnostic field.
// The first test lets the worker find it, then looks at the database, the mailbox flags and the
// check endpoint. The other two switch the worker off and drive the endpoint themselves. Mail
// servers are started before an account is stored, because the account holds their ports.
std::string delivery_report(const std::string& address) {
    return "From: Mail Delivery System <MAILER-DAEMON@mx.target.co.jp>\n"
           "To: bounce@test-shoji.jp\n"
           "Subject: Undelivered Mail Returned to Sender\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\n\n"
           "--R\nContent-Type: text/plain; charset=us-ascii\n\n"
           "I'm sorry to have to inform you that your message could not be delivered.\n\n"
           "--R\nContent-Type: message/delivery-status\n\n"
           "Reporting-MTA: dns; mx.target.co.jp\n\n"
           "Final-Recipient: rfc822; " +
           address +
           "\nAction: failed\nStatus: 5.1.1\n"
           "Diagnostic-Code: smtp; 550 5.1.1 <" +
           address +
           ">: Recipient address rejected\n\n"
           "--R--\n";
}

TEST(BounceFlow, ReportInTheInboxStopsMailToTheAddressWithoutMarkingAnythingSeen) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    // The report waits in the inbox before the mail it concerns is sent, so the first check after
    // sending can already match it.
    folder.deliver(delivery_report("gone@target.co.jp"));
    MailApp app(folder);
    app.store_account(smtp_account(smtp.port(), dovecot.port()));

    const auto company = app.seed().company("返送先株式会社");
    // A second message to the same address that is never approved. It must end as 送信停止 below,
    // showing that a bounce also holds back mail not yet sent.
    const auto draft = app.seed().message(company, "email", "下書き", "gone@target.co.jp");
    const auto id = app.approved_mail("gone@target.co.jp", "ご案内", "本文");
    // Sent, then failed by the check of the same worker pass (perhaps before a poll sees 送信済み).
    auto status = app.wait_status(id, 15s);
    if (status == "送信済み") status = app.wait_status(id, 15s, "送信済み");
    ASSERT_EQ(status, "失敗");

    auto& seed = app.seed();
    // The text is put together from the report: its Status value in brackets, then the
    // Diagnostic-Code value.
    EXPECT_EQ(seed.text("SELECT error FROM messages WHERE id = ?", id),
              "宛先に届かず返送されました（5.1.1）: smtp; 550 5.1.1 <gone@target.co.jp>: Recipient "
              "address rejected");
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions WHERE value = 'gone@target.co.jp' AND "
                         "reason = '送信エラー（返送）'"),
              1);
    EXPECT_EQ(seed.text("SELECT status FROM messages WHERE id = ?", draft), "送信停止");

    const ImapLogin login{dovecot.port(), kMailUser, kMailPassword, folder.ca_file().string()};
    // Asking for FLAGS alone does not itself mark a message as seen. The first expectation makes
    // sure that flags were listed at all, since an empty answer would also lack \Seen.
    const auto flags = imap_command(login, "UID FETCH 1:* (FLAGS)");
    EXPECT_NE(flags.find("FLAGS"), std::string::npos) << flags;
    EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;

    // At once from the settings screen: nothing new since the worker's check.
    auto answer = app.server().client()->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const auto state = nlohmann::json::parse(answer->body);
    EXPECT_EQ(state["error"], "");
    // found keeps the total across checks, while lastFound covers just the latest one. The report
    // is thus not counted again, and the suppression stays single.
    EXPECT_EQ(state["found"], 1);
    EXPECT_EQ(state["lastFound"], 0);
    EXPECT_EQ(state["lastUid"], 2);  // the report and the delivered mail itself
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions"), 1);
}

TEST(BounceFlow, CheckAnswersTheFailureOfAWrongMailboxPassword) {
    MailFolder folder;
    Dovecot dovecot(folder);
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    // No SMTP server runs in this test and nothing is sent, so port 1 merely fills the field.
    auto account = smtp_account(1, dovecot.port());
    account["imapUser"] = kBounceUser;
    account["imapPassword"] = "not-the-Password-55";
    app.store_account(account);
    auto answer = app.server().client()->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer);
    // A failed login is still a successful request: the failure is carried in the error field of
    // the state.
    ASSERT_EQ(answer->status, 200);
    const auto state = nlohmann::json::parse(answer->body);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(state["error"].get<std::string>().rfind("AuthenticationError: ", 0), 0u) << state;
    // The password must appear neither in the answer nor in what the server process prints.
    EXPECT_EQ(answer->body.find("not-the-Password-55"), std::string::npos);
    EXPECT_EQ(app.server().process().output().find("not-the-Password-55"), std::string::npos);

    auto client = app.server().client();
    client->Put("/api/settings/options", R"({"sendVia":"gmail"})", "application/json");
    answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer);
    // The same request is now refused outright, because the check is offered only while mail goes
    // out over SMTP.
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["detail"],
              "返送メールの自動確認は SMTP で送信している場合のみ利用できます");
}

// A mailbox server that speaks nonsense fails the check with an error kind; the state keeps its
// place, and the next check (against a real server) goes on as usual.
TEST(BounceFlow, ImapServerAnsweringGarbageFailsTheCheckAndTheNextOneRuns) {
    MailFolder folder;
    GarbageImap junk_greeting(folder, ImapGarbage::kGreeting);
    GarbageImap junk_replies(folder, ImapGarbage::kReplies);
    Dovecot dovecot(folder);
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    auto client = app.server().client();
    // Stores the account again with another IMAP port, so that all three checks run in one server
    // process and share its state. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    const auto check = [&](int imap_port) {
        app.store_account(smtp_account(1, imap_port));
        const auto answer = client->Post("/api/bounces/check", "{}", "application/json");
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        return answer ? nlohmann::json::parse(answer->body) : nlohmann::json::object();
    };
    for (const auto* server : {&junk_greeting, &junk_replies}) {
        const auto state = check(server->port());
        const auto error = state["error"].get<std::string>();
        EXPECT_NE(error.find("Error: "), std::string::npos) << state;
        EXPECT_EQ(error.find(kMailPassword), std::string::npos);
        // A missing lastUid counts as 0 here; either way the failed check has not moved the
        // reading position.
        EXPECT_EQ(state.value("lastUid", 0), 0) << state;
        // One connection per check: a garbled answer does not lead to another try.
        EXPECT_EQ(server->connections(), 1);
    }
    // An ordinary mail, not a report. The position still moves past it to UID 1, and the error
    // left by the earlier checks is cleared.
    folder.deliver("From: someone@example.jp\nSubject: hello\n\nnot a report\n");
    const auto state = check(dovecot.port());
    EXPECT_EQ(state["error"], "") << state;
    EXPECT_EQ(state["lastUid"], 1);
    EXPECT_EQ(app.server().process().output().find(kMailPassword), std::string::npos);
}

}  // namespace
}  // namespace itest
