/*
 * Runs the send queue against a real test database with a fake mail sender and a fixed pause draw,
 * so a test decides the time, the rules and whether a mail fails. A test stores messages, calls
 * run() with a chosen moment, then reads back the stored status, the activity text and the mails
 * the fake sender collected. Time moves only through the moment passed in, so pauses and hourly
 * limits are crossed by naming a later one. Interrupted sends go through process_send_queue
 * instead, because ending them is not part of process_tenant. The footer is tested separately,
 * without a database.
 */
#include "app/services/send_queue/send_queue.hpp"

#include <gtest/gtest.h>

#include "app/db/records/company.hpp"
#include "app/db/records/message.hpp"
#include "app/db/records/suppression.hpp"
#include "app/services/bounces/apply_bounces.hpp"
#include "app/services/mail/mail_error.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/services/send_queue/footer.hpp"
#include "app/services/send_queue/queue_store.hpp"
#include "app/testing/jobs_database.hpp"

namespace kovanta {
namespace {

using namespace std::chrono;

// 2026-12-14 is a Monday, 2026-12-19 a Saturday.
LocalMoment at(int day, int hour, int minute = 0) {
    return local_days{year{2026} / December / day} + hours(hour) + minutes(minute);
}

// For dates outside December 2026, which at() cannot express, such as the January holidays.
LocalMoment on(year_month_day date, int hour) { return local_days{date} + hours(hour); }

// One mail as the fake sender received it, with the id it was given next to the id the database
// held at that moment, so a test can show that the two agree.
struct SentMail {
    std::string to, subject, body;
    std::string message_id;
    std::string stored_message_id;  // messages.rfc_message_id as committed when it was handed over
};

// The helpers each open and commit a unit of work of their own, so call them while no other write
// is open: SQLite allows one writer at a time.
class SendQueueTest : public ::testing::Test {
  protected:
    // The empty key list creates the tenant without credentials; the default constructor would add
    // three. Name and contact fields are set to known values because the footer is built from them
    // and a test compares the whole body.
    SendQueueTest() : database_(std::vector<std::string>{}) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        auto tenant = *db::find_tenant(uow.db(), tenant_id());
        tenant.name = "株式会社サンプル";
        tenant.address = "";
        tenant.phone = "";
        tenant.email = "";
        db::update_tenant_settings(uow.db(), tenant);
        uow.commit();
    }

    db::ConnectionPool& pool() { return database_.pool(); }
    const std::string& tenant_id() { return database_.tenant_id(); }

    // Replaces the tenant's rules as a whole, so a key left out is gone afterwards, not kept from
    // an earlier call. The tenant is read first so that its other settings are written back
    // unchanged.
    void set_rules(const nlohmann::json& rules) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        auto tenant = *db::find_tenant(uow.db(), tenant_id());
        tenant.rules = rules;
        db::update_tenant_settings(uow.db(), tenant);
        uow.commit();
    }

    // The lead key is derived from the new id, so several companies with the same default name
    // still have different keys.
    std::string company(const std::string& name = "相手先") {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        db::Company c;
        c.id = new_id();
        c.tenant_id = tenant_id();
        c.lead_key = "key-" + c.id;
        c.name = name;
        c.status = "未着手";
        c.created_at = "2026-12-01T00:00";
        db::insert_company(uow.db(), c);
        uow.commit();
        return c.id;
    }

    // Stores an e-mail in the state a test needs and returns its id. An empty scheduled_at stands
    // for a mail that is due at once, and sent_at is filled only for mails that should count as
    // already sent.
    std::string message(const std::string& status, const std::string& scheduled_at,
                        const std::string& to = "info@target.co.jp",
                        const std::string& sent_at = "", std::string company_id = "") {
        // Has to come before the unit of work below, since company() opens and commits a write of
        // its own.
        if (company_id.empty()) company_id = company();
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        db::Message m;
        m.id = new_id();
        m.tenant_id = tenant_id();
        m.company_id = company_id;
        m.channel = "email";
        m.to = to;
        m.subject = "ご提案";
        m.body = "本文です。";
        m.status = status;
        m.scheduled_at = scheduled_at;
        m.sent_at = sent_at;
        m.unsubscribe_token = new_uuid_hex();
        db::insert_message(uow.db(), m);
        uow.commit();
        return m.id;
    }

    // A new queue starts with an empty next-send map, just as after a process restart, while what
    // is in the database stays. Its callbacks hold the fixture's `this`, so the queue must not
    // outlive the test.
    SendQueue queue(bool dry_run = false) {
        SendQueueOptions options;
        options.dry_run = dry_run;
        options.sender = [this](db::UnitOfWork& uow, const db::Tenant&, const std::string& to,
                                const std::string& subject, const std::string& body,
                                const std::string& message_id) {
            // The sender is handed the unit of work and must be able to commit it here. The lookup
            // below uses a separate unit of work, so it sees only what was committed before the
            // handover.
            EXPECT_NO_THROW(uow.commit());
            // Thrown before the mail is noted, so a failed send leaves sent_ unchanged. fail_with_
            // is read at the time of the call, which lets a test switch failure on or off after
            // the queue was made.
            if (fail_with_) throw mail::MailError("AuthenticationError", *fail_with_);
            // The lookup also requires the message to be still 送信予約 during the handover: with no
            // such row, text() throws.
            sent_.push_back({to, subject, body, message_id,
                             database_.text("SELECT rfc_message_id FROM messages WHERE \"to\" = ? "
                                            "AND status = '送信予約'",
                                            to)});
        };
        // Notes the requested range and returns its lower end, so the pause is exact: a range of
        // 300 to 300 gives 300 seconds.
        options.draw_seconds = [this](long long lo, long long hi) {
            draws_.emplace_back(lo, hi);
            return lo;
        };
        return SendQueue(std::move(options));
    }

    // Makes one pass for the tenant at `now`. It does not commit, so whatever the assertions read
    // afterwards has to be committed by process_tenant.
    bool run(SendQueue& q, LocalMoment now) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        return q.process_tenant(uow, tenant_id(), now);
    }

    std::string status_of(const std::string& id) {
        return database_.text("SELECT status FROM messages WHERE id = ?", id);
    }
    std::string error_of(const std::string& id) {
        return database_.text("SELECT error FROM messages WHERE id = ?", id);
    }

    testing::JobsDatabase database_;
    std::vector<SentMail> sent_;
    std::vector<std::pair<long long, long long>> draws_;
    // While set, the fake sender fails with an AuthenticationError carrying this text; empty means
    // the mail goes through.
    std::optional<std::string> fail_with_;
};

// Each case has one due mail and asks whether it leaves at `now`. The January 3 case switches
// weekdaysOnly off because that day is a Sunday and would be refused anyway, which would hide the
// holiday rule. Empty rules still refuse Saturday, although in_window treats a missing
// weekdaysOnly as off, so the default must be filled in before it is asked.
TEST_F(SendQueueTest, SendRulesDecideWhetherTheDueMailGoesOut) {
    struct Case {
        const char* name;
        nlohmann::json rules;
        LocalMoment now;
        int sent_last_hour;  // 送信済み e-mails stamped within the hour before `now`
        int sent_earlier_today;
        bool sends;
    } cases[] = {
        {"weekday inside the window", {}, at(14, 10), 0, 0, true},
        {"Saturday, weekdays only", {}, at(19, 10), 0, 0, false},
        {"Saturday, every day", {{"weekdaysOnly", false}}, at(19, 10), 0, 0, true},
        {"17:59 is inside", {}, at(14, 17, 59), 0, 0, true},
        {"18:00 is outside", {}, at(14, 18, 0), 0, 0, false},
        {"before the start hour", {}, at(14, 8, 59), 0, 0, false},
        {"endHour 24 keeps the evening", {{"endHour", 24}}, at(14, 23, 30), 0, 0, true},
        {"perHour reached", {{"perHour", 8}}, at(14, 15), 8, 0, false},
        {"perHour not reached", {{"perHour", 8}}, at(14, 15), 7, 0, true},
        {"perDay reached, hour free", {{"perDay", 10}, {"perHour", 100}}, at(14, 15), 0, 10, false},
        {"成人の日, holidays allowed", {}, on(2027y / January / 11, 10), 0, 0, true},
        {"成人の日, holidays skipped",
         {{"skipHolidays", true}},
         on(2027y / January / 11, 10),
         0,
         0,
         false},
        {"12/29, holidays allowed", {}, at(29, 10), 0, 0, true},
        {"12/29, holidays skipped", {{"skipHolidays", true}}, at(29, 10), 0, 0, false},
        {"1/3 every day, holidays skipped",
         {{"skipHolidays", true}, {"weekdaysOnly", false}},
         on(2027y / January / 3, 10),
         0,
         0,
         false},
        {"1/4 after the break", {{"skipHolidays", true}}, on(2027y / January / 4, 10), 0, 0, true},
        {"ordinary weekday, holidays skipped", {{"skipHolidays", true}}, at(14, 10), 0, 0, true},
    };
    for (const auto& c : cases) {
        sent_.clear();
        set_rules(c.rules);
        {
            db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
            // Mails marked as sent in an earlier case would otherwise count toward the limits of
            // this one.
            uow.db().exec("DELETE FROM messages");
            uow.commit();
        }
        // The stamps run forward from 59 minutes before `now`: with 8 mails at 15:00 they are
        // 14:01 to 14:08, all inside the last hour.
        for (int i = 0; i < c.sent_last_hour; ++i) {
            message("送信済み", "", "a" + std::to_string(i) + "@x.jp",
                    local_stamp(c.now - minutes(59 - i)));
        }
        // These are stamped from midnight on, 00:00 to 00:09 for 10 mails, so at 15:00 they count
        // for the day but not for the hour.
        for (int i = 0; i < c.sent_earlier_today; ++i) {
            message("送信済み", "", "b" + std::to_string(i) + "@x.jp",
                    local_stamp(floor<days>(c.now) + minutes(i)));
        }
        const auto id = message("送信予約", "2026-12-01T09:00");
        // A fresh queue for each case, so that the pause after one case's send cannot hold back
        // the next.
        auto q = queue();
        EXPECT_EQ(run(q, c.now), c.sends) << c.name;
        // A mail refused by the rules keeps 送信予約 and stays waiting for a later pass; it does not
        // become 失敗.
        EXPECT_EQ(status_of(id), c.sends ? "送信済み" : "送信予約") << c.name;
        EXPECT_EQ(sent_.size(), c.sends ? 1u : 0u) << c.name;
    }
}

TEST_F(SendQueueTest, OldestDueMailFirstAndFutureMailWaits) {
    // Stored before the older one on purpose, so that sending in order of insertion would fail the
    // test.
    const auto later = message("送信予約", "2026-12-14T10:05", "later@x.jp");
    const auto older = message("送信予約", "2026-12-14T09:30", "older@x.jp");
    const auto tomorrow = message("送信予約", "2026-12-15T09:00", "tomorrow@x.jp");
    auto q = queue();
    // With no pause, three passes can run at the same minute, and the third is refused only
    // because the remaining mail is due tomorrow. The rules are set after the queue exists, so
    // they must be read on each pass.
    set_rules({{"minIntervalSec", 0}, {"maxIntervalSec", 0}});
    EXPECT_TRUE(run(q, at(14, 10, 10)));
    EXPECT_TRUE(run(q, at(14, 10, 10)));
    EXPECT_FALSE(run(q, at(14, 10, 10)));
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].to, "older@x.jp");
    EXPECT_EQ(sent_[1].to, "later@x.jp");
    EXPECT_EQ(status_of(older), "送信済み");
    EXPECT_EQ(status_of(later), "送信済み");
    EXPECT_EQ(status_of(tomorrow), "送信予約");
}

TEST_F(SendQueueTest, PauseIsDrawnBetweenTheIntervalsAndHoldsTheNextSend) {
    set_rules({{"minIntervalSec", 300}, {"maxIntervalSec", 100}});
    message("送信予約", "2026-12-14T09:00", "one@x.jp");
    message("送信予約", "2026-12-14T09:01", "two@x.jp");
    auto q = queue();
    EXPECT_TRUE(run(q, at(14, 10)));
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0], std::make_pair(300LL, 300LL));  // min above max: always min
    // 10:00 plus 300 seconds is 10:05. The pass at 10:04 is held, and the one at exactly 10:05 is
    // let through.
    EXPECT_EQ(q.next_send(tenant_id()), at(14, 10) + seconds(300));
    EXPECT_FALSE(run(q, at(14, 10, 4)));
    EXPECT_TRUE(run(q, at(14, 10, 5)));

    set_rules({{"minIntervalSec", 120}, {"maxIntervalSec", 600}});
    message("送信予約", "2026-12-14T09:02", "three@x.jp");
    // The send at 10:05 set a pause until 10:10 under the old rules, so 11:00 is well past it.
    EXPECT_TRUE(run(q, at(14, 11)));
    EXPECT_EQ(draws_.back(), std::make_pair(120LL, 600LL));
}

TEST_F(SendQueueTest, SuppressedDomainStopsTheMailWithoutAPause) {
    const auto stopped = message("送信予約", "2026-12-14T09:00", "boss@blocked.co.jp");
    const auto next = message("送信予約", "2026-12-14T09:30", "ok@x.jp");
    {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        db::insert_suppression(uow.db(), {new_id(), tenant_id(), "ドメイン", "blocked.co.jp",
                                          "手入力", "2026-12-14T09:50", "利用者"});
        uow.commit();
    }
    auto q = queue();
    // False although a message was changed: stopping a mail is no attempt. The pass also ends
    // there and does not go on to the next due mail.
    EXPECT_FALSE(run(q, at(14, 10)));
    EXPECT_EQ(status_of(stopped), "送信停止");
    EXPECT_EQ(error_of(stopped), "配信停止・営業お断りのため送信を中止しました");
    EXPECT_EQ(database_.text("SELECT detail FROM activities WHERE type = '配信停止'"),
              "boss@blocked.co.jp への送信を中止（配信停止・お断り）");
    EXPECT_FALSE(q.next_send(tenant_id()).has_value());
    EXPECT_TRUE(sent_.empty());
    // The same minute as before: with no pause set by the stopped mail, the next one can leave at
    // once.
    EXPECT_TRUE(run(q, at(14, 10)));
    EXPECT_EQ(status_of(next), "送信済み");
}

TEST_F(SendQueueTest, SentMailCarriesTheFooterAndMarksTheCompany) {
    const auto company_id = company();
    const auto id = message("送信予約", "", "info@target.co.jp", "", company_id);
    auto q = queue();
    EXPECT_TRUE(run(q, at(14, 10, 7)));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].subject, "ご提案");
    EXPECT_NE(sent_[0].message_id.find('@'), std::string::npos) << sent_[0].message_id;
    // The id was already committed when the mail was handed over, so a message can be matched to
    // its mail even if the process ends during the send.
    EXPECT_EQ(sent_[0].stored_message_id, sent_[0].message_id);
    EXPECT_EQ(
        sent_[0].body,
        "本文です。\n\n――――――――――――――――――――\n送信者: 株式会社サンプル\n"
        "今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信ください。");
    EXPECT_EQ(database_.text("SELECT sent_at FROM messages WHERE id = ?", id), "2026-12-14T10:07");
    // The company was created as 未着手; the send moves it on and stamps the contact with the same
    // minute as sent_at.
    EXPECT_EQ(database_.text("SELECT status || ' ' || last_contact_at FROM companies WHERE id = ?",
                             company_id),
              "アプローチ中 2026-12-14T10:07");
    EXPECT_EQ(database_.text("SELECT detail FROM activities WHERE type = 'メール送信'"),
              "info@target.co.jp へ送信");
}

// A dry run never calls the sender, yet the message still ends as 送信済み. Only the activity text
// tells it apart from a real send.
TEST_F(SendQueueTest, DryRunMarksSentWithoutSending) {
    const auto id = message("送信予約", "");
    auto q = queue(/*dry_run=*/true);
    EXPECT_TRUE(run(q, at(14, 10)));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(status_of(id), "送信済み");
    EXPECT_EQ(database_.text("SELECT detail FROM activities WHERE type = 'メール送信'"),
              "info@target.co.jp へ送信（テストモード: 実際には未送信）");
}

TEST_F(SendQueueTest, FailureIsRecordedOnceAndNotRetried) {
    const auto id = message("送信予約", "");
    fail_with_ = "Login denied (535)";
    auto q = queue();
    // A failed send still counts as attempted, so the pass returns true and, as checked below, the
    // pause applies to it as well.
    EXPECT_TRUE(run(q, at(14, 10)));
    EXPECT_EQ(status_of(id), "失敗");
    EXPECT_EQ(error_of(id), "AuthenticationError: Login denied (535)");
    EXPECT_EQ(database_.text("SELECT detail FROM activities WHERE type = 'メール送信'"),
              "info@target.co.jp への送信に失敗: AuthenticationError: Login denied (535)");
    EXPECT_TRUE(q.next_send(tenant_id()).has_value());
    // The attempt record has to go after a failure too; if it stayed, the next process_send_queue
    // would take the message for an interrupted send.
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM send_attempts"), 0);
}

// Two sends in a row refused at login pause the tenant's queue: the next due mail waits, also in
// a new queue (a restarted process), until the user resumes.
TEST_F(SendQueueTest, LoginFailuresInARowPauseTheQueueUntilResumed) {
    const auto first = message("送信予約", "2026-12-14T09:00", "a@target.co.jp");
    const auto second = message("送信予約", "2026-12-14T09:01", "b@target.co.jp");
    const auto third = message("送信予約", "2026-12-14T09:02", "c@target.co.jp");
    fail_with_ = "Login failed";
    auto q = queue();
    EXPECT_TRUE(run(q, at(14, 10)));
    // One hour later, so the pause after the first failure is over and the second login failure
    // can happen.
    EXPECT_TRUE(run(q, at(14, 11)));
    EXPECT_EQ(status_of(first), "失敗");
    EXPECT_EQ(status_of(second), "失敗");
    // The sender would succeed from here on, so only the paused queue can hold the third mail
    // back.
    fail_with_.reset();
    // The new queue knows no next-send time, which shows that the pause for login failures is kept
    // in the database and not in memory.
    auto restarted = queue();
    EXPECT_FALSE(run(restarted, at(14, 12)));
    EXPECT_EQ(status_of(third), "送信予約");
    EXPECT_TRUE(sent_.empty());
    {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        EXPECT_TRUE(breaker::resume(uow, tenant_id(), "山田", at(14, 12)));
        uow.commit();
    }
    EXPECT_TRUE(run(restarted, at(14, 13)));
    EXPECT_EQ(status_of(third), "送信済み");
}

// A bounce turns a sent mail into 失敗 an hour later at most; the mail still left, so the
// limits must not give its place to another one. A send that failed outright takes none.
TEST_F(SendQueueTest, BouncedMailStillCountsTowardTheLimits) {
    const struct {
        const char* name;
        nlohmann::json rules;
    } cases[] = {
        {"perHour",
         {{"perHour", 2}, {"perDay", 100}, {"minIntervalSec", 0}, {"maxIntervalSec", 0}}},
        {"perDay", {{"perHour", 100}, {"perDay", 2}, {"minIntervalSec", 0}, {"maxIntervalSec", 0}}},
    };
    for (const auto& c : cases) {
        database_.exec("DELETE FROM messages");
        // The second case uses the same addresses, so a do-not-contact entry left from the first
        // would stop its mails.
        database_.exec("DELETE FROM suppressions");
        set_rules(c.rules);
        message("送信予約", "2026-12-14T09:00", "first@x.jp");
        message("送信予約", "2026-12-14T09:01", "second@x.jp");
        const auto third = message("送信予約", "2026-12-14T09:02", "third@x.jp");
        auto q = queue();
        ASSERT_TRUE(run(q, at(14, 10)));
        ASSERT_TRUE(run(q, at(14, 10, 5)));
        {
            db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
            const bounces::Bounce bounce{"second@x.jp", "5.1.1", "User unknown"};
            ASSERT_EQ(bounces::apply_bounces(uow, tenant_id(), {bounce}), 1);
            uow.commit();
        }
        // At 10:30 the sends of 10:00 and 10:05 both lie within the hour and the day. With a limit
        // of 2 the third mail has to wait, even though one of the two has bounced.
        EXPECT_FALSE(run(q, at(14, 10, 30))) << c.name;
        EXPECT_EQ(status_of(third), "送信予約") << c.name;

        // Turns the first mail into one that never left: 失敗 with no sent_at. That leaves one of
        // the two places free, and the same pass at 10:30 now sends the third mail.
        database_.exec(
            "UPDATE messages SET status = '失敗', sent_at = '' WHERE \"to\" = 'first@x.jp'");
        EXPECT_TRUE(run(q, at(14, 10, 30))) << c.name << ": a mail that never left counts";
        EXPECT_EQ(status_of(third), "送信済み") << c.name;
    }
}

TEST_F(SendQueueTest, SendInterruptedByAProcessEndIsNeverSentAgain) {
    const auto id = message("送信予約", "");
    {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        // An attempt committed without an end is exactly the state a process leaves when it stops
        // in the middle of a send.
        send_store::begin_attempt(uow.db(), {id, tenant_id()}, "2026-12-14T09:59");
        uow.commit();
    }
    auto q = queue();
    // Still open while the assertions run. They read through other units of work, so the result
    // must have been committed by process_send_queue itself.
    db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
    // The message is still 送信予約 and due, so the interrupted attempt has to be ended before the
    // tenant's turn, or the mail would go out again.
    q.process_send_queue(uow, at(14, 10));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(status_of(id), "失敗");
    EXPECT_EQ(error_of(id), kInterruptedSendError);
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM send_attempts"), 0);
}

// The approval withdrawn or a stop added while the mail was on the wire: the send may have
// arrived, so the message still ends 失敗 and can never be approved and sent again.
TEST_F(SendQueueTest, InterruptedSendEndsFailedWhateverHappenedToItMeanwhile) {
    for (const char* meanwhile : {"下書き", "送信停止"}) {
        const auto id = message("送信予約", "");
        {
            db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
            send_store::begin_attempt(uow.db(), {id, tenant_id()}, "2026-12-14T09:59");
            uow.commit();
        }
        // Changed after the attempt was recorded, so the status no longer says that a send was
        // under way; only the attempt record does.
        database_.exec("UPDATE messages SET status = ? WHERE id = ?", std::string(meanwhile), id);
        auto q = queue();
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        q.process_send_queue(uow, at(14, 10));
        EXPECT_TRUE(sent_.empty()) << meanwhile;
        EXPECT_EQ(status_of(id), "失敗") << meanwhile;
        EXPECT_EQ(error_of(id), kInterruptedSendError) << meanwhile;
    }
}

TEST(Footer, LinesDependOnWhatTheTenantFilledIn) {
    // The footer begins with one line break. The sent body has two between text and rule, so the
    // queue adds the other.
    const std::string rule = "\n――――――――――――――――――――\n送信者: 株式会社サンプル";
    const std::string reply =
        "\n今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信ください"
        "。";
    // The address line appears only when filled in, the contact line when a phone number or an
    // e-mail is given. The space before the e-mail is there without a phone number too, hence two
    // spaces in that case.
    struct Case {
        const char* address;
        const char* phone;
        const char* email;
        std::string expected;
    } cases[] = {
        {"", "", "", rule + reply},
        {"", "078-000-0000", "", rule + "\n連絡先: 078-000-0000" + reply},
        {"", "", "info@sample.jp", rule + "\n連絡先:  info@sample.jp" + reply},
        {"神戸市中央区1-1", "078-000-0000", "info@sample.jp",
         rule + "\n住所: 神戸市中央区1-1\n連絡先: 078-000-0000 info@sample.jp" + reply},
    };
    for (const auto& c : cases) {
        db::Tenant tenant;
        tenant.name = "株式会社サンプル";
        tenant.address = c.address;
        tenant.phone = c.phone;
        tenant.email = c.email;
        EXPECT_EQ(footer(tenant), c.expected) << c.address << c.phone << c.email;
    }
}

}  // namespace
}  // namespace kovanta
