// The circuit breaker end to end: real sends through the test SMTP server, real reports read from
// Dovecot by the bounce check, the pause kept across a restart, and the resume route.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "support/mail_app.hpp"
#include "testing/free_port.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

// Builds a bounce as a multipart/report mail with a text part and a delivery-status part. The
// three arguments fill Final-Recipient, Status and Diagnostic-Code. With "5.1.1" the second part
// reads "Status: 5.1.1" under "Action: failed". The empty lines are part of the format, since they
// separate headers from bodies and the per-message fields from the per-recipient ones.
std::string report(const std::string& address, const std::string& status,
                   const std::string& diagnostic) {
    return "From: Mail Delivery System <MAILER-DAEMON@mx.target.co.jp>\n"
           "To: bounce@test-shoji.jp\nSubject: Undelivered Mail Returned to Sender\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"R\"\n\n"
           "--R\nContent-Type: text/plain\n\nYour message could not be delivered.\n\n"
           "--R\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.target.co.jp\n\n"
           "Final-Recipient: rfc822; " +
           address + "\nAction: failed\nStatus: " + status + "\nDiagnostic-Code: smtp; " +
           diagnostic + "\n\n--R--\n";
}

// With no answer or a status other than 200 this gives an empty object. A key looked up in it
// reads as null, so a check that the pause is an object fails then.
nlohmann::json snapshot(MailApp& app) {
    const auto answer = app.server().client()->Get("/api/bootstrap");
    if (!answer || answer->status != 200) return nlohmann::json::object();
    return nlohmann::json::parse(answer->body);
}

// Runs one bounce check through the route and returns the state it answers with. The check on the
// status is an EXPECT because gtest's fatal assertions cannot be used in a function that returns a
// value.
nlohmann::json check_bounces(MailApp& app) {
    const auto answer = app.server().client()->Post("/api/bounces/check", "{}", "application/json");
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    return answer ? nlohmann::json::parse(answer->body) : nlohmann::json::object();
}

// Polls every 50 ms. The condition is tested before the deadline, so it runs at least once, and
// one that comes true during the last sleep still counts. The steady clock keeps the timeout
// independent of changes to the system time.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(BreakerFlow, ThirdBounceAmongTheLastTwentySentPausesUntilTheUserResumes) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    MailApp app(folder);
    app.store_account(smtp_account(smtp.port(), dovecot.port()));
    const auto options = snapshot(app)["options"];
    // The rest of the test counts on these defaults: three bounces among twenty sent mails. A
    // changed default would make the numbers below wrong, so it is caught here first.
    EXPECT_EQ(options["breakerBounceCount"], 3);
    EXPECT_EQ(options["breakerBounceWindow"], 20);
    EXPECT_EQ(options["breakerFailureStreak"], 2);
    // A negative window is refused as a whole. The reason text further down still names 20, so the
    // refused value was not stored.
    const auto refused = app.server().client()->Put(
        "/api/settings/options", R"({"breakerBounceWindow":-1})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    auto& seed = app.seed();
    // Exactly one window's worth of mails, p0 to p19, with a different recipient for each. The
    // reports for p3, p7 and p12 therefore all concern mails inside the window.
    for (int i = 0; i < 20; ++i) {
        app.approved_mail("p" + std::to_string(i) + "@target.co.jp", "ご案内", "本文");
    }
    ASSERT_TRUE(wait_until(
        [&] { return seed.count("SELECT COUNT(*) FROM messages WHERE status = '送信済み'") == 20; },
        60s));
    // The worker's first scheduled check has run; later ones wait 15 minutes.
    ASSERT_TRUE(wait_until(
        [&] {
            // coalesce turns a missing checkedAt into an empty text, so the wait ends once a check
            // has stored its time. From then on the checks are the ones this test asks for.
            return !seed.text(
                            "SELECT coalesce(json_extract(options, '$.bounce.checkedAt'), '') "
                            "FROM tenants")
                        .empty();
        },
        15s));

    folder.deliver(report("p3@target.co.jp", "5.1.1", "550 5.1.1 User unknown"));
    folder.deliver(report("p7@target.co.jp", "5.1.1", "550 5.1.1 User unknown"));
    // Two bounces are one short of the limit of three, so this check must leave sending on.
    check_bounces(app);
    EXPECT_TRUE(snapshot(app)["options"]["sendPause"].is_null());

    // The third: the receiving side refused the sender's domain. It suppresses nobody but counts.
    folder.deliver(report("p12@target.co.jp", "5.7.26",
                          "550 5.7.26 Unauthenticated email from test-shoji.jp is not accepted due "
                          "to domain's DMARC policy"));
    // The count covers both checks: two reports from the first and one from this one.
    EXPECT_EQ(check_bounces(app)["found"], 3);
    const auto pause = snapshot(app)["options"]["sendPause"];
    ASSERT_TRUE(pause.is_object()) << pause;
    EXPECT_EQ(pause["reason"],
              "直近の送信（最大20通）のうち3通が返送されました（宛先不明や送信元の拒否）");
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions WHERE value = 'p3@target.co.jp'"), 1);
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions WHERE value = 'p12@target.co.jp'"), 0);

    // Approved while the pause is on, so it must stay queued both before and after the restart.
    const auto waiting = app.approved_mail("next@target.co.jp", "ご案内", "本文");
    std::this_thread::sleep_for(1500ms);
    app.restart();
    EXPECT_TRUE(snapshot(app)["options"]["sendPause"].is_object());
    // Gives the restarted worker time to take the mail if it did not heed the stored pause.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(app.seed().text("SELECT status FROM messages WHERE id = ?", waiting), "送信予約");
    // Sent mails and delivered reports land in the same folder. A count of 24 would mean the
    // waiting mail had left.
    EXPECT_EQ(folder.message_count(), 20 + 3);  // the twenty sent and the three reports

    const auto answer =
        app.server().client()->Post("/api/send-queue/resume", "{}", "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(answer->body, R"({"sendPause":null})");
    // The mail is not approved a second time; lifting the pause is enough for the worker to send
    // it.
    EXPECT_EQ(app.wait_status(waiting, 15s), "送信済み");
    // One entry for the pause and one for the resume. A second pause entry, written at the restart
    // for instance, would make this 3.
    EXPECT_EQ(
        app.seed().count("SELECT COUNT(*) FROM activities WHERE company_id IS NULL AND detail IN "
                         "('送信を一時停止しました: 直近の送信（最大20通）のうち3通が返送されました"
                         "（宛先不明や送信元の拒否）', '送信を再開しました')"),
        2);
}

// A password the server refuses, and a port where nothing listens: after the second failure in a
// row the rest of the queue waits.
TEST(BreakerFlow, TwoLoginOrConnectionFailuresInARowPauseTheQueue) {
    // Both cases share this folder, so the count of 0 at the end speaks for the two of them
    // together.
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    struct Case {
        const char* name;
        nlohmann::json account;
        const char* kind;
    } cases[] = {
        {"wrong password", smtp_account(smtp.port()), "AuthenticationError"},
        {"nothing listening", smtp_account(kovanta::testing::free_port()),
         "ConnectionRefusedError"},
    };
    // Replaces the password in an otherwise complete account. The text is distinctive so that the
    // search in the pause reason below cannot match by chance.
    cases[0].account["password"] = "wrong-Secret-991";
    for (const auto& c : cases) {
        // A new app for each case: the counts of two failed and one queued hold for a single case,
        // and a pause left from the first would hold back the second.
        MailApp app(folder);
        app.store_account(c.account);
        // One mail more than the limit of two. The first two fail and make the streak, and the
        // third shows that the queue stopped.
        for (const char* to : {"a@target.co.jp", "b@target.co.jp", "c@target.co.jp"}) {
            app.approved_mail(to, "ご案内", "本文");
        }
        auto& seed = app.seed();
        ASSERT_TRUE(wait_until(
            [&] { return seed.count("SELECT COUNT(*) FROM messages WHERE status = '失敗'") == 2; },
            30s))
            << c.name;
        // Time for the worker to try the third mail, which it must not do.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(seed.count("SELECT COUNT(*) FROM messages WHERE status = '送信予約'"), 1)
            << c.name;
        const auto pause = snapshot(app)["options"]["sendPause"];
        ASSERT_TRUE(pause.is_object()) << c.name;
        const auto reason = pause["reason"].get<std::string>();
        // rfind with position 0 finding its text at 0 means "starts with". The error kind is
        // compared, while the detail after the colon may vary.
        EXPECT_EQ(
            reason.rfind("2回続けて送信用メールサーバーへのログインまたは接続に失敗しました（" +
                             std::string(c.kind) + ": ",
                         0),
            0u)
            << reason;
        EXPECT_EQ(reason.find("wrong-Secret-991"), std::string::npos);
    }
    EXPECT_EQ(folder.message_count(), 0);
}

}  // namespace
}  // namespace itest
