/*
 * Runs the round trip against a test database with a fake sender, a fake inbox and a fixed clock,
 * so no mail server is needed. The fixture's helpers each open their own unit of work, which means
 * a state reaches the next step only if the code under test committed it. The number of inbox
 * connections opened is counted as well, to show when a check should not contact a server.
 */
#include "app/services/mail_test/mailbox_round_trip.hpp"

#include <gtest/gtest.h>

#include "app/services/mail/mail_error.hpp"
#include "app/testing/jobs_database.hpp"
#include "app/testing/secret_box.hpp"

namespace kovanta {
namespace {

using namespace std::chrono;

// Counts in its constructor, so merely opening a connection is noticed, even without a login. The
// search ignores its query and answers from `has_mail`; these tests therefore do not cover the
// search text.
struct FakeInbox : mail::ImapConnection {
    bool has_mail = false;
    int* connections;
    explicit FakeInbox(bool found, int* count) : has_mail(found), connections(count) { ++*count; }
    void login(const std::string&, const std::string&) override {}
    std::string examine_inbox() override { return "1"; }
    std::vector<long long> uid_search(const std::string&) override {
        return has_mail ? std::vector<long long>{4} : std::vector<long long>{};
    }
    std::optional<std::string> uid_fetch(long long, const std::string&) override { return {}; }
};

// A plain local time without a zone, so the expected stamps do not depend on where the tests run.
const LocalMoment kSent = local_days{year{2026} / December / 16} + hours(10);

class MailboxRoundTrip : public ::testing::Test {
  protected:
    MailboxRoundTrip()
        : database_(std::vector<std::string>{}),
          box_(testing::secret_box_for("mail-test-secret")) {}

    // The account must be encrypted with the same box that send() and check() pass on, since they
    // have to decrypt it again.
    void store(const nlohmann::json& account) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        database_.add_key(uow, "smtp", box_.encrypt(account.dump()));
        uow.commit();
    }
    // The fake sender records the recipient and never throws, so the resulting state is always a
    // waiting one.
    nlohmann::json send() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        const auto tenant = *db::find_tenant(uow.db(), database_.tenant_id());
        return send_test(
            uow, box_, tenant, "利用者",
            [this](const nlohmann::json&, const std::string& to, const std::string&,
                   const std::string&, const std::string&) { sent_to_ = to; },
            kSent);
    }
    // `after` is the time elapsed since kSent, passed as the clock: minutes(6) checks at 10:06.
    // The fake inbox gets a pointer to connections_, which adds up over all checks of one test.
    nlohmann::json check(bool found, minutes after) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        return check_test(
            uow, box_, database_.tenant_id(),
            [&](const std::string&, int) {
                return std::make_unique<FakeInbox>(found, &connections_);
            },
            kSent + after);
    }

    testing::JobsDatabase database_;
    SecretBox box_;
    std::string sent_to_;
    int connections_ = 0;
};

TEST_F(MailboxRoundTrip, RecipientIsTheMailboxLoginWhenItIsAnAddress) {
    const struct {
        nlohmann::json account;
        std::string to;
    } cases[] = {
        {{{"user", "login-name"}, {"from", "sales@x.jp"}}, "sales@x.jp"},
        {{{"user", "me@x.jp"}, {"from", "sales@x.jp"}}, "me@x.jp"},
        {{{"user", "me@x.jp"}, {"imapUser", "bounces@x.jp"}, {"from", "sales@x.jp"}},
         "bounces@x.jp"},
        {{{"user", "me@x.jp"}, {"imapUser", "bounces"}, {"from", "sales@x.jp"}}, "sales@x.jp"},
    };
    for (const auto& c : cases) EXPECT_EQ(test_address(c.account), c.to) << c.account;
}

// At three minutes the mail is still awaited, at six it is given up, and each of those checks
// opens one connection. The check at seven minutes would find the mail, yet changes nothing
// because the state is already final.
TEST_F(MailboxRoundTrip, WaitingTurnsToNotArrivedAfterFiveMinutesAndFinalStatesStay) {
    store({{"host", "smtp.x.jp"}, {"user", "me@x.jp"}, {"password", "pw"}, {"from", "s@x.jp"}});
    auto state = send();
    EXPECT_EQ(sent_to_, "me@x.jp");
    EXPECT_EQ(state["sentAt"], "2026-12-16T10:00");
    EXPECT_EQ(check(false, minutes(3))["status"], "受信待ち");
    EXPECT_EQ(check(false, minutes(6))["status"], "未着");
    EXPECT_EQ(connections_, 2);
    EXPECT_EQ(check(true, minutes(7))["status"], "未着");  // final: nothing contacted
    EXPECT_EQ(connections_, 2);

    // A second send replaces the finished state with a waiting one, so checking works again.
    send();
    state = check(true, minutes(1));
    EXPECT_EQ(state["status"], "受信OK");
    EXPECT_EQ(state["receivedAt"], "2026-12-16T10:01");
}

TEST_F(MailboxRoundTrip, MissingAccountStoresNothing) {
    db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
    const auto tenant = *db::find_tenant(uow.db(), database_.tenant_id());
    // No sender is passed, but SMTP is never reached: the missing account throws before a sender
    // is chosen and before the activity is logged.
    EXPECT_THROW(send_test(uow, box_, tenant, "利用者"), mail::MailError);
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM activities"), 0);
}

}  // namespace
}  // namespace kovanta
