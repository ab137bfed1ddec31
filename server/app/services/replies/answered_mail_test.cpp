/*
 * Checks how answered_mail chooses between Message-ID and address, using rows in a test database.
 * The fixture commits each mail in its own write transaction and looks up answers in a separate
 * read transaction. A table of senders and ids then covers matches, the age limit and the statuses
 * that must not match.
 */
#include "app/services/replies/answered_mail.hpp"

#include <gtest/gtest.h>

#include "app/testing/mail_database.hpp"

namespace kovanta::replies {
namespace {

using namespace std::chrono;

// A fixed clock puts the 90-day limit at exactly 2026-09-17T10:00, on which the dates below
// depend.
const LocalMoment kNow = local_days{year{2026} / December / 16} + hours(10);

class AnsweredMailTest : public ::testing::Test {
  protected:
    AnsweredMailTest() : database_("2026-06-01T00:00") {}

    // The row must be stored before the UPDATE can find it by id. Without an rfc_message_id the
    // column stays as add_mail left it.
    std::string mail(const std::string& to, const std::string& status, const std::string& sent_at,
                     const std::string& rfc_message_id = "") {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        const auto id = database_.add_mail(uow, to, status, sent_at);
        uow.commit();
        if (!rfc_message_id.empty()) {
            database_.exec("UPDATE messages SET rfc_message_id = ? WHERE id = ?", rfc_message_id,
                           id);
        }
        return id;
    }

    // No match is returned as an empty string, so the table can state each expectation as plain
    // text.
    std::string answered(const std::string& from, std::vector<std::string> answers = {}) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        ReplyMessage reply;
        reply.from = from;
        reply.answers = std::move(answers);
        const auto found = answered_mail(uow, database_.tenant_id(), reply, kNow);
        return found ? found->id : "";
    }

    testing::MailDatabase database_;
};

TEST_F(AnsweredMailTest, ByMessageIdAtAnyAgeElseByAddressWithinNinetyDays) {
    const auto old_with_id = mail("a@x.jp", "送信済み", "2026-01-05T10:00", "old@kovanta.local");
    // Sent exactly at the limit and written in mixed case, it still qualifies, so the order by
    // sent_at has to decide between the two.
    mail("B@X.jp", "送信済み", "2026-09-17T10:00");  // older: the newest one answers
    const auto newest = mail("b@x.jp", "送信済み", "2026-12-01T10:00");
    mail("c@x.jp", "送信済み", "2026-09-16T09:59");  // 90 days and a minute before now
    mail("d@x.jp", "下書き", "");
    // Recent enough to match, so only its status keeps it out.
    mail("e@x.jp", "失敗", "2026-12-10T10:00");
    // The first case has an unknown sender and an unknown first id, which shows that the search
    // goes on to the second id and needs no address.
    struct Case {
        const char* from;
        std::vector<std::string> answers;
        std::string expected;
    } cases[] = {
        {"someone@else.jp", {"unknown@y.jp", "old@kovanta.local"}, old_with_id},
        {"a@x.jp", {}, ""},  // only by its id: sent too long ago
        {"b@x.jp", {}, newest},
        {"c@x.jp", {}, ""},
        {"d@x.jp", {}, ""},
        {"e@x.jp", {}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(answered(c.from, c.answers), c.expected) << c.from;
}

}  // namespace
}  // namespace kovanta::replies
