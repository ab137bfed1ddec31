// The mailbox round trip against the real servers, and the connection test of the account.
#include <gtest/gtest.h>

#include "support/mail_app.hpp"

namespace itest {
namespace {

// Posts an empty object and returns the parsed answer. No answer throws, as there would be nothing
// to parse. An unexpected status is recorded but the body is still returned, so refusals can be
// checked by their "detail".
nlohmann::json post(MailApp& app, const std::string& path, int expected_status = 200) {
    auto answer = app.server().client()->Post(path, "{}", "application/json");
    if (!answer) throw std::runtime_error(path + ": no answer");
    EXPECT_EQ(answer->status, expected_status) << answer->body;
    return nlohmann::json::parse(answer->body);
}

TEST(MailboxTest, TestMailIsSentEvenInDryRunAndFoundInTheInbox) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    // With the worker off, the one message counted below can come only from the test route, and
    // dry run must not hold it back.
    MailApp app(folder, {.worker = false, .dry_run = true, .env = {}});
    auto account = smtp_account(smtp.port(), dovecot.port());
    account["imapUser"] = kMailUser;  // an address: the test mail goes there, the check logs in so
    account["imapPassword"] = kMailPassword;
    const auto stored = app.store_account(account);
    EXPECT_EQ(stored["message"], "接続OK（送信・受信箱ともログイン成功）");

    auto state = post(app, "/api/mail-test");
    EXPECT_EQ(state["status"], "受信待ち");
    EXPECT_EQ(state["to"], kMailUser);
    EXPECT_EQ(state["token"].get<std::string>().rfind("KV-TEST-", 0), 0u);
    EXPECT_EQ(folder.message_count(), 1);

    // The mail already lies in the folder Dovecot serves, so a single check is enough to move the
    // state on from waiting.
    state = post(app, "/api/mail-test/check");
    EXPECT_EQ(state["status"], "受信OK") << state;
    EXPECT_EQ(state["error"], "");
    EXPECT_FALSE(state["receivedAt"].get<std::string>().empty());
    // rowid settles the order of entries with the same time. The newest one still says waiting, so
    // the successful check added no entry of this type.
    EXPECT_EQ(app.seed().text("SELECT detail FROM activities WHERE type = '設定変更' ORDER BY at "
                              "DESC, rowid DESC LIMIT 1"),
              std::string("送受信テストのメールを ") + kMailUser + " 宛てに送信（受信待ち）");
}

TEST(MailboxTest, WrongMailboxPasswordKeepsWaitingWithTheError) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    auto account = smtp_account(smtp.port(), dovecot.port());
    account["imapUser"] = kBounceUser;
    account["imapPassword"] = "wrong-Imap-Pass-4";
    const auto stored = app.store_account(account);
    // The two logins are reported apart: sending works, and the message names the mailbox that
    // could not be opened.
    EXPECT_EQ(stored["message"], std::string("送信はログインできましたが、受信箱（") + kBounceUser +
                                     "）にログインできません: AuthenticationError");

    auto state = post(app, "/api/mail-test");
    EXPECT_EQ(state["to"], kBounceUser);
    state = post(app, "/api/mail-test/check");
    // A failed login says nothing about whether the mail arrived, so the state stays at waiting
    // and the cause goes into "error".
    EXPECT_EQ(state["status"], "受信待ち");
    EXPECT_EQ(
        state["error"].get<std::string>().rfind("受信箱を確認できません: AuthenticationError: ", 0),
        0u)
        << state;
    // Searches the whole state, not just the error, for the password.
    EXPECT_EQ(state.dump().find("wrong-Imap-Pass-4"), std::string::npos);
}

TEST(MailboxTest, RefusalsWithoutAnAccountOrWithAnotherWayOfSending) {
    MailFolder folder;
    MailApp app(folder, {.worker = false, .dry_run = false, .env = {}});
    EXPECT_EQ(post(app, "/api/mail-test", 400)["detail"],
              "送信用メールアカウント（SMTP）が未登録です");
    // There is still no account at this point. The different refusal below shows that the way of
    // sending is checked before the account.
    app.server().client()->Put("/api/settings/options", R"({"sendVia":"m365"})",
                               "application/json");
    EXPECT_EQ(post(app, "/api/mail-test", 400)["detail"],
              "送受信テストは SMTP で送信している場合のみ利用できます");
}

}  // namespace
}  // namespace itest
