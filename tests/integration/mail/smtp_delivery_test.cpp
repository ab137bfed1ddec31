// Approved e-mails leave through a real SMTP server and arrive in a real mailbox.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <csignal>
#include <thread>

#include "support/imap_reader.hpp"
#include "support/mail_app.hpp"
#include "support/mail_date_check.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

TEST(SmtpDelivery, ApprovedMailArrivesWithExactlyItsHeadersBodyAndFooter) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    // A zone away from UTC, so the Date header shows its offset.
    MailApp app(folder, {.worker = true, .dry_run = false, .env = {{"TZ", "Asia/Tokyo"}}});
    const auto stored = app.store_account(smtp_account(smtp.port()));
    EXPECT_EQ(stored["status"], "接続OK") << stored.dump();
    EXPECT_EQ(stored["message"], "接続OK（ログイン成功）");

    const std::string body = "山田様\n\n突然のご連絡失礼いたします。\n.\n以上です。";
    const auto id = app.approved_mail("info@target.co.jp", "【ご提案】業務効率化のご案内", body);
    ASSERT_EQ(app.wait_status(id, 15s), "送信済み")
        << app.seed().text("SELECT error FROM messages WHERE id = ?", id);

    const ImapLogin login{dovecot.port(), kMailUser, kMailPassword, folder.ca_file().string()};
    const auto uids = imap_uids(login);
    ASSERT_EQ(uids.size(), 1u);
    const auto raw = imap_fetch(login, uids[0]);
    auto mail = parse_mail(raw);
    ASSERT_GT(mail.header_names.size(), 2u) << raw;

    // The delivery agent's two lines, then exactly the headers the message was built with.
    std::vector<std::string> names;
    for (const auto& name : mail.header_names) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(lower);
    }
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"return-path", "x-envelope-to", "content-transfer-encoding",
                                        "content-type", "date", "from", "message-id",
                                        "mime-version", "reply-to", "subject", "to"}));
    EXPECT_TRUE(is_rfc5322_local_date(mail.headers["date"])) << mail.headers["date"];
    EXPECT_TRUE(mail.headers["date"].ends_with(" +0900")) << mail.headers["date"];
    EXPECT_EQ(mail.headers["return-path"], "<bounce@test-shoji.jp>");
    EXPECT_EQ(mail.headers["x-envelope-to"], "info@target.co.jp");
    EXPECT_EQ(mail.headers["from"].rfind("=?", 0), 0u) << mail.headers["from"];
    EXPECT_EQ(mail.from_name, "株式会社テスト商事");
    EXPECT_EQ(mail.from_address, "sales@test-shoji.jp");
    EXPECT_EQ(mail.headers["to"], "info@target.co.jp");
    EXPECT_EQ(mail.headers["reply-to"], "reply@test-shoji.jp");
    EXPECT_EQ(mail.subject, "【ご提案】業務効率化のご案内");
    EXPECT_EQ(mail.content_type, "text/plain");
    EXPECT_NE(mail.headers["content-type"].find("utf-8"), std::string::npos);
    EXPECT_EQ(mail.body, body + "\n" + kMailFooter);
    EXPECT_NE(mail.headers["message-id"].find("@"), std::string::npos);
}

// Without STARTTLS the password would cross in the clear: the client gives up before AUTH.
TEST(SmtpDelivery, ServerWithoutStartTlsFailsTheMailWithNoLoginTried) {
    MailFolder folder;
    SmtpServer plain(folder, SmtpMode::kPlain);
    MailApp app(folder);
    const auto stored = app.store_account(smtp_account(plain.port()));
    EXPECT_EQ(stored["status"], "エラー");
    EXPECT_EQ(stored["message"], "接続できません: StartTLSUnavailableError");

    const auto id = app.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_EQ(app.wait_status(id, 15s), "失敗");
    const auto error = app.seed().text("SELECT error FROM messages WHERE id = ?", id);
    EXPECT_EQ(error.rfind("StartTLSUnavailableError: ", 0), 0u) << error;
    const auto log = plain.log();
    EXPECT_NE(log.find("C: EHLO"), std::string::npos) << log;
    EXPECT_EQ(log.find("AUTH"), std::string::npos) << log;
    EXPECT_EQ(log.find("MAIL FROM"), std::string::npos) << log;
    EXPECT_EQ(folder.message_count(), 0);
}

TEST(SmtpDelivery, WrongPasswordFailsWithoutShowingIt) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    MailApp app(folder);
    auto account = smtp_account(smtp.port());
    account["password"] = "wrong-Secret-991";
    const auto stored = app.store_account(account);
    EXPECT_EQ(stored["message"], "接続できません: AuthenticationError");
    const auto id = app.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_EQ(app.wait_status(id, 15s), "失敗");
    const auto error = app.seed().text("SELECT error FROM messages WHERE id = ?", id);
    EXPECT_EQ(error.rfind("AuthenticationError: ", 0), 0u) << error;
    const auto everything = error + app.server().process().output() +
                            app.seed().text("SELECT group_concat(detail, ' ') FROM activities");
    EXPECT_EQ(everything.find("wrong-Secret-991"), std::string::npos);
    EXPECT_EQ(folder.message_count(), 0);
}

// A server that offers no login would take the mail without ever checking the password: neither
// the account test nor the send may pass for a login.
void expect_no_login_refused() {
    MailFolder folder;
    SmtpServer open_relay(folder, SmtpMode::kImplicitTls, DataBehaviour::kDeliver, 465,
                          AuthOffer::kNoAuth);
    MailApp app(folder);
    EXPECT_EQ(app.store_account(smtp_account(465))["message"],
              "接続できません: AuthenticationUnavailableError");
    const auto id = app.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_EQ(app.wait_status(id, 15s), "失敗");
    const auto error = app.seed().text("SELECT error FROM messages WHERE id = ?", id);
    EXPECT_EQ(error.rfind("AuthenticationUnavailableError: ", 0), 0u) << error;
    EXPECT_EQ(folder.message_count(), 0);
}

// Port 465 starts in TLS (the port given as text, as the settings screen may send it). One test
// for both uses of the port, so parallel tests never compete for it.
TEST(SmtpDelivery, Port465SpeaksTlsFromTheFirstByteAndRequiresALogin) {
    if (::geteuid() != 0) GTEST_SKIP() << "binding port 465 needs root (tests run in a namespace)";
    expect_no_login_refused();  // its server has ended and freed the port on return
    MailFolder folder;
    SmtpServer implicit(folder, SmtpMode::kImplicitTls, DataBehaviour::kDeliver, 465);
    MailApp app(folder);
    auto account = smtp_account(465);
    account["port"] = "465";
    EXPECT_EQ(app.store_account(account)["status"], "接続OK");
    const auto id = app.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_EQ(app.wait_status(id, 15s), "送信済み")
        << app.seed().text("SELECT error FROM messages WHERE id = ?", id) << implicit.log();
    EXPECT_EQ(implicit.log().find("STARTTLS"), std::string::npos);
    EXPECT_NE(implicit.log().find("AUTH-OK"), std::string::npos);
    EXPECT_EQ(folder.message_count(), 1);
}

// A server that drops the line in the middle of DATA: the mail fails, the next one still goes.
TEST(SmtpDelivery, ConnectionDroppedDuringDataFailsThatMailOnly) {
    MailFolder folder;
    SmtpServer dropping(folder, SmtpMode::kStartTls, DataBehaviour::kDrop);
    SmtpServer working(folder, SmtpMode::kStartTls);
    MailApp app(folder);
    app.store_account(smtp_account(dropping.port()));
    const auto first = app.approved_mail("one@target.co.jp", "件名", "本文");
    ASSERT_EQ(app.wait_status(first, 15s), "失敗");
    const auto error = app.seed().text("SELECT error FROM messages WHERE id = ?", first);
    EXPECT_EQ(error.rfind("ConnectionError: ", 0), 0u) << error;

    app.store_account(smtp_account(working.port()));
    const auto second = app.approved_mail("two@target.co.jp", "件名", "本文");
    EXPECT_EQ(app.wait_status(second, 15s), "送信済み");
    EXPECT_EQ(app.seed().text("SELECT status FROM messages WHERE id = ?", first), "失敗");
}

// A server that takes the mail and then never answers: the send gives up once nothing has moved
// for the stall limit (1 s here instead of 30), the mail fails, and the queue goes on.
TEST(SmtpDelivery, ServerThatStopsAnsweringFailsTheMailAfterTheStallLimit) {
    MailFolder folder;
    SmtpServer holding(folder, SmtpMode::kStartTls, DataBehaviour::kHold);
    SmtpServer working(folder, SmtpMode::kStartTls);
    MailApp app(folder,
                {.worker = true, .dry_run = false, .env = {{"KOVANTA_MAIL_STALL_SECONDS", "1"}}});
    app.store_account(smtp_account(holding.port()));
    const auto held = app.approved_mail("one@target.co.jp", "件名", "本文");
    ASSERT_TRUE(holding.wait_for_log("DATA-HELD", 15s)) << holding.log();
    const auto held_at = std::chrono::steady_clock::now();
    ASSERT_EQ(app.wait_status(held, 15s), "失敗") << holding.log();
    EXPECT_GE(std::chrono::steady_clock::now() - held_at, 900ms);
    EXPECT_EQ(app.seed().text("SELECT error FROM messages WHERE id = ?", held),
              "TimeoutError: 1秒間応答がありません");

    app.store_account(smtp_account(working.port()));
    const auto next = app.approved_mail("two@target.co.jp", "件名", "本文");
    EXPECT_EQ(app.wait_status(next, 15s), "送信済み");
    EXPECT_EQ(folder.message_count(), 1);
}

// The server dies while the SMTP server holds DATA open: after the restart the message is never
// sent again and tells the user to look in the sent folder.
TEST(SmtpDelivery, SendCutOffByAKilledServerIsNeverRepeated) {
    MailFolder folder;
    SmtpServer holding(folder, SmtpMode::kStartTls, DataBehaviour::kHold);
    MailApp app(folder);
    app.store_account(smtp_account(holding.port()));
    const auto id = app.approved_mail("info@target.co.jp", "件名", "本文");
    ASSERT_TRUE(holding.wait_for_log("DATA-HELD", 15s)) << holding.log();
    app.server().process().kill_now(SIGKILL);
    app.server().process().wait_exit(5s);
    EXPECT_EQ(app.seed().text("SELECT status FROM messages WHERE id = ?", id), "送信予約");

    app.restart();
    ASSERT_EQ(app.wait_status(id, 15s), "失敗");
    EXPECT_EQ(
        app.seed().text("SELECT error FROM messages WHERE id = ?", id),
        "送信中に処理が中断されたため、相手に届いたか確認できません。二重送信を避けるため再送は"
        "しません。送信済みフォルダを確認してください");
    std::this_thread::sleep_for(1s);  // several worker passes
    const auto log = holding.log();
    size_t mail_from = 0;
    for (auto at = log.find("MAIL FROM"); at != std::string::npos;
         at = log.find("MAIL FROM", at + 1)) {
        ++mail_from;
    }
    EXPECT_EQ(mail_from, 1u) << log;
    EXPECT_EQ(app.seed().count("SELECT COUNT(*) FROM send_attempts"), 0);
}

}  // namespace
}  // namespace itest
