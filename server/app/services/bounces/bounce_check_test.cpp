/*
 * Drives check_tenant against a test database and a mailbox held in memory. A test fills the
 * mailbox and the messages table, runs check() and then looks at the returned state, the requests
 * the mailbox recorded and the rows left behind. A new FakeImap serves each check like a fresh
 * connection, while the FakeMailbox stays in the fixture, so its records add up until a test
 * clears them. Between checks the state travels only through the tenant's stored options, so a
 * second check also proves what the first one saved.
 */
#include "app/services/bounces/bounce_check.hpp"

#include <gtest/gtest.h>

#include <map>

#include "app/services/mail/mail_error.hpp"
#include "app/testing/mail_database.hpp"
#include "app/testing/secret_box.hpp"

namespace kovanta::bounces {
namespace {

using namespace std::chrono;

// A mailbox that records what it was asked. "UID n:*" answers like a real server: every UID from
// n, or the highest one when none is that high.
struct FakeMailbox {
    // Changing this between checks makes the server declare all earlier UIDs void.
    std::string uidvalidity = "1700000001";
    // The map keeps UIDs ascending, so its last entry is the highest.
    std::map<long long, std::string> messages;  // uid → whole message
    std::vector<std::string> searches;
    // Together with fetched_heads this tells a message read in full from one whose header was
    // enough.
    std::vector<long long> fetched_whole;
    std::vector<long long> fetched_heads;
    std::vector<std::string> logins;
    // When set, login throws an AuthenticationError with this text.
    std::optional<std::string> refuse_login;
    std::map<long long, std::string> failing_fetches;  // uid → the MailError kind its fetch throws
};

// Holds only a reference to the mailbox, so the records survive when check_tenant destroys the
// connection.
class FakeImap : public mail::ImapConnection {
  public:
    explicit FakeImap(FakeMailbox& box) : box_(box) {}
    void login(const std::string& user, const std::string&) override {
        // Recorded before a possible refusal, so refused attempts are listed too.
        box_.logins.push_back(user);
        if (box_.refuse_login) throw mail::MailError("AuthenticationError", *box_.refuse_login);
    }
    std::string examine_inbox() override { return box_.uidvalidity; }
    std::vector<long long> uid_search(const std::string& criteria) override {
        box_.searches.push_back(criteria);
        std::vector<long long> uids;
        if (criteria.rfind("UID ", 0) == 0) {
            // stoll stops at the colon, so "UID 8:*" gives 8.
            const long long from = std::stoll(criteria.substr(4));
            for (const auto& [uid, _] : box_.messages) {
                if (uid >= from) uids.push_back(uid);
            }
            // With 7 as the highest UID, "8:*" still answers 7, which new_uids has to filter out.
            if (uids.empty() && !box_.messages.empty())
                uids.push_back(box_.messages.rbegin()->first);
        } else {
            // The date is not evaluated and every UID is returned; tests check the criterion text
            // instead.
            for (const auto& [uid, _] : box_.messages) uids.push_back(uid);
        }
        return uids;
    }
    std::optional<std::string> uid_fetch(long long uid, const std::string& item) override {
        // Looked at before the message itself, so header and whole-message fetches fail alike.
        if (const auto failing = box_.failing_fetches.find(uid);
            failing != box_.failing_fetches.end()) {
            throw mail::MailError(failing->second, "fetch failed");
        }
        const auto it = box_.messages.find(uid);
        if (it == box_.messages.end()) return std::nullopt;
        if (item == "(BODY.PEEK[])") {
            box_.fetched_whole.push_back(uid);
            return it->second;
        }
        // Header fields are fetched once a message, for both readings.
        box_.fetched_heads.push_back(uid);
        EXPECT_EQ(item.rfind("(BODY.PEEK[HEADER.FIELDS (FROM SUBJECT ", 0), 0u) << item;
        // Cuts after the blank line and keeps both newlines, so each test message needs an empty
        // line between header and body.
        return it->second.substr(0, it->second.find("\n\n") + 2);
    }

  private:
    FakeMailbox& box_;
};

// Sender and subject make this a bounce candidate; the body line carries the address and the
// status 5.1.1.
std::string report(const std::string& address) {
    return "From: MAILER-DAEMON@mx.example.jp\nSubject: Undelivered Mail Returned to Sender\n\n"
           "<" +
           address + ">: host mx said: 550 5.1.1 User unknown\n";
}
// Neither sender nor subject marks this as a report, so the bounce side reads just its header.
std::string ordinary(int n) {
    return "From: someone@example.jp\nSubject: お問い合わせ " + std::to_string(n) + "\n\nbody\n";
}

// A fixed moment keeps the tests independent of the clock; the look-back from here starts on 2
// December.
const LocalMoment kNow = local_days{year{2026} / December / 16} + hours(10);

class BounceCheck : public ::testing::Test {
  protected:
    BounceCheck() : box_(testing::secret_box_for("bounce-test-secret")) {
        // No IMAP settings are given, so the imap.example.jp:993 expected below is derived from
        // the SMTP host.
        store_account({{"host", "smtp.example.jp"}, {"user", "me@example.jp"}, {"password", "pw"}});
    }

    // Deletes before adding, so a single account remains, and encrypts with the same box that
    // check_tenant receives for decrypting.
    void store_account(const nlohmann::json& account) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        uow.db().exec("DELETE FROM credentials");
        database_.add_key(uow, "smtp", box_.encrypt(account.dump()));
        uow.commit();
    }

    // By default a mail sent the day before kNow; drafts pass an empty sent_at.
    std::string sent_message(const std::string& to, const std::string& status = "送信済み",
                             const std::string& sent_at = "2026-12-15T10:00") {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        const auto id = database_.add_mail(uow, to, status, sent_at);
        uow.commit();
        return id;
    }

    // Each call opens its own unit of work, as separate runs would. The factory notes host and
    // port and returns a fake connected to the shared mailbox.
    nlohmann::json check(LocalMoment now = kNow) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        return check_tenant(
            uow, box_, database_.tenant_id(),
            [this](const std::string& host, int port) {
                hosts_.push_back(host + ":" + std::to_string(port));
                return std::make_unique<FakeImap>(mailbox_);
            },
            now);
    }

    std::string status_of(const std::string& id) {
        return database_.text("SELECT status FROM messages WHERE id = ?", id);
    }

    testing::MailDatabase database_;
    SecretBox box_;
    FakeMailbox mailbox_;
    std::vector<std::string> hosts_;
};

TEST_F(BounceCheck, FirstCheckLooksBackTwoWeeksThenOnlyNewUidsAreRead) {
    mailbox_.messages = {{3, ordinary(3)}, {7, ordinary(7)}};
    auto state = check();
    EXPECT_EQ(hosts_, std::vector<std::string>{"imap.example.jp:993"});
    EXPECT_EQ(mailbox_.searches.back(), "SINCE 02-Dec-2026");
    // Both messages were read, so the place is the higher UID, 7, and the next search starts at 8.
    EXPECT_EQ(state["lastUid"], 7);
    EXPECT_EQ(state["uidValidity"], "1700000001");
    EXPECT_EQ(state["account"], "imap.example.jp:993:me@example.jp");
    EXPECT_EQ(state["error"], "");
    EXPECT_EQ(state["checkedAt"], "2026-12-16T10:00");

    // Nothing new: the open range answers the highest UID, which is not read again.
    check();
    EXPECT_EQ(mailbox_.searches.back(), "UID 8:*");
    mailbox_.messages[9] = ordinary(9);
    const auto bounced = sent_message("gone@target.jp");
    mailbox_.messages[10] = report("gone@target.jp");
    // Emptied so that the list below holds only the fetches of the next check.
    mailbox_.fetched_heads.clear();
    state = check();
    // Still 8, because the check in between found nothing new and left the last UID at 7.
    EXPECT_EQ(mailbox_.searches.back(), "UID 8:*");
    // Message 9 is ordinary and stays at its header; only the report is fetched whole.
    EXPECT_EQ(mailbox_.fetched_whole, std::vector<long long>{10});
    EXPECT_EQ(mailbox_.fetched_heads, (std::vector<long long>{9, 10}));  // once a message
    EXPECT_EQ(state["lastUid"], 10);
    EXPECT_EQ(state["lastFound"], 1);
    EXPECT_EQ(state["found"], 1);
    EXPECT_EQ(status_of(bounced), "失敗");
}

TEST_F(BounceCheck, NewUidValidityOrAccountStartsOverWithTheLookBack) {
    mailbox_.messages = {{5, ordinary(5)}};
    check();
    mailbox_.uidvalidity = "1800000000";
    auto state = check();
    // The saved UID 5 belongs to the old UIDVALIDITY, so the search goes back to the date.
    EXPECT_EQ(mailbox_.searches.back(), "SINCE 02-Dec-2026");
    EXPECT_EQ(state["uidValidity"], "1800000000");

    check();
    // UID 5 was read again under the new validity, so the normal range resumes at 6.
    EXPECT_EQ(mailbox_.searches.back(), "UID 6:*");
    // Host and port stay the same; the different IMAP user alone changes the account identity.
    store_account({{"host", "smtp.example.jp"},
                   {"user", "me@example.jp"},
                   {"password", "pw"},
                   {"imapUser", "bounce@example.jp"},
                   {"imapPassword", "pw2"}});
    state = check();
    EXPECT_EQ(mailbox_.logins.back(), "bounce@example.jp");
    EXPECT_EQ(mailbox_.searches.back(), "SINCE 02-Dec-2026");
    EXPECT_EQ(state["account"], "imap.example.jp:993:bounce@example.jp");
}

// The first check takes UIDs 1 to 200, the second starts at 201 and finishes the remaining 50.
TEST_F(BounceCheck, BacklogIsWorkedOffTwoHundredAtATime) {
    for (int uid = 1; uid <= 250; ++uid) mailbox_.messages[uid] = ordinary(uid);
    EXPECT_EQ(check()["lastUid"], 200);
    EXPECT_EQ(check()["lastUid"], 250);
    EXPECT_EQ(mailbox_.searches.back(), "UID 201:*");
}

TEST_F(BounceCheck, BounceFailsTheNewestMailSuppressesOnceAndStopsDrafts) {
    // The mixed case shows that recipients are compared in lower case; its earlier date makes it
    // the second choice.
    const auto older = sent_message("Gone@Target.jp", "送信済み", "2026-12-10T09:00");
    const auto newest = sent_message("gone@target.jp", "送信済み", "2026-12-15T09:00");
    const auto draft = sent_message("gone@target.jp", "下書き", "");
    const auto other = sent_message("stay@target.jp");
    mailbox_.messages = {{1, report("gone@target.jp")}};
    EXPECT_EQ(check()["lastFound"], 1);
    EXPECT_EQ(status_of(newest), "失敗");
    EXPECT_EQ(status_of(older), "送信済み");
    EXPECT_EQ(status_of(draft), "送信停止");
    EXPECT_EQ(status_of(other), "送信済み");
    // A second report for the listed address: no second entry on the list.
    mailbox_.messages[2] = report("gone@target.jp");
    // The newest mail is 失敗 by now, so this report matches the older one, while the address is
    // already on the list.
    check();
    EXPECT_EQ(database_.text("SELECT error FROM messages WHERE id = ?", newest),
              "宛先に届かず返送されました（5.1.1）: 550");
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM suppressions WHERE value = 'gone@target.jp'"),
              1);
    EXPECT_EQ(database_.text("SELECT error FROM messages WHERE id = ?", draft),
              "以前の送信がエラーで返送されたため");
    EXPECT_EQ(database_.text("SELECT detail FROM activities LIMIT 1"),
              "gone@target.jp へのメールが返送されたため配信停止に登録（5.1.1）");
}

// The receiving server refused the sender's domain: the e-mail failed, but the prospect stays
// mailable and the user reads what happened to their own server.
TEST_F(BounceCheck, RefusalOfTheSenderSuppressesNobody) {
    const auto sent = sent_message("prospect@target.jp");
    // Has the bounced address, so it would become 送信停止 if the refusal were treated like an
    // ordinary bounce.
    const auto draft = sent_message("prospect@target.jp", "下書き", "");
    mailbox_.messages = {{1,
                          "From: MAILER-DAEMON@mx.example.jp\nSubject: Undelivered Mail\n\n"
                          "<prospect@target.jp>: host mx said: 550 5.7.26 Unauthenticated email "
                          "is not accepted due to domain's DMARC policy\n"}};
    EXPECT_EQ(check()["lastFound"], 1);
    EXPECT_EQ(status_of(sent), "失敗");
    EXPECT_EQ(status_of(draft), "下書き");
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM suppressions"), 0);
    // The report body is a single line, and the whole of it becomes the reason in both the error
    // and the activity entry.
    const std::string line =
        "<prospect@target.jp>: host mx said: 550 5.7.26 Unauthenticated email is "
        "not accepted due to domain's DMARC policy";
    EXPECT_EQ(database_.text("SELECT error FROM messages WHERE id = ?", sent),
              "送信元が受信側に拒否されました（5.7.26）: " + line);
    EXPECT_EQ(database_.text("SELECT detail FROM activities LIMIT 1"),
              "送信元（あなたのメールサーバー）が受信側に拒否されました: prospect@target.jp "
              "宛て（5.7.26） " +
                  line + "。宛先は配信停止にしていません");
}

// A message the server refuses, or too large to read, is passed over; a failure of the connection
// ends the check at the last message read, and the next check goes on from there.
TEST_F(BounceCheck, OnlyAMessageOfItsOwnIsPassedOverAndACutCheckGoesOnWhereItStopped) {
    for (int uid = 1; uid <= 6; ++uid) mailbox_.messages[uid] = ordinary(uid);
    mailbox_.failing_fetches = {{2, "CommandRefusedError"}, {3, "TooLargeError"}};
    // UIDs 2 and 3 are skipped and the place still reaches 6, so neither is tried again.
    EXPECT_EQ(check()["lastUid"], 6);

    const auto bounced = sent_message("gone@target.jp");
    for (int uid = 7; uid <= 9; ++uid) mailbox_.messages[uid] = ordinary(uid);
    mailbox_.messages[10] = report("gone@target.jp");
    for (const char* kind : {"ConnectionError", "TimeoutError", "AbortedError"}) {
        // The first round reads 7 and breaks off at 8. The later rounds start at 8 and fail at
        // once, so the last UID stays 7 in all three.
        mailbox_.failing_fetches = {{8, kind}};
        const auto state = check();
        EXPECT_EQ(state["error"], std::string(kind) + ": fetch failed") << kind;
        EXPECT_EQ(state["lastUid"], 7) << kind;
        EXPECT_EQ(state["uidValidity"], "1700000001") << kind;
        // The report has UID 10, beyond the break, so its bounce must not have been applied yet.
        EXPECT_EQ(status_of(bounced), "送信済み") << kind;
    }
    mailbox_.failing_fetches.clear();
    const auto state = check();
    // Message 8 was never finished, so the pass picks it up again and goes on to 10.
    EXPECT_EQ(mailbox_.searches.back(), "UID 8:*");
    EXPECT_EQ(state["error"], "");
    EXPECT_EQ(state["lastUid"], 10);
    // The broken passes added 0 to the total, so the bounce is counted once.
    EXPECT_EQ(state["found"], 1);
    EXPECT_EQ(status_of(bounced), "失敗");
}

TEST_F(BounceCheck, FailuresAreRecordedAndKeepTheBookkeeping) {
    mailbox_.messages = {{4, ordinary(4)}};
    check();
    // Login fails before the inbox is opened, so no UIDVALIDITY is known and the saved UID 4 must
    // survive.
    mailbox_.refuse_login = "Login failed";
    auto state = check();
    EXPECT_EQ(state["error"], "AuthenticationError: Login failed");
    EXPECT_EQ(state["lastUid"], 4);

    {
        // The inner block ends this unit of work before check() opens its own write unit.
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        uow.db().exec("DELETE FROM credentials");
        uow.commit();
    }
    state = check();
    EXPECT_EQ(state["error"], "MissingAccountError: 送信用メールアカウント（SMTP）が未登録です");
    // Reads the column itself, which shows that the failure was stored and not merely returned.
    EXPECT_EQ(database_.text("SELECT json_extract(options, '$.bounce.error') FROM tenants"),
              "MissingAccountError: 送信用メールアカウント（SMTP）が未登録です");
}

}  // namespace
}  // namespace kovanta::bounces
