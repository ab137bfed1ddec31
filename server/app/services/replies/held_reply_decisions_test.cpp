/*
 * Exercises a held reply from the hold to the user's decision against a test database. Each test
 * holds a reply, checks that mail to the two addresses involved waits while other mail goes on,
 * then decides through request() and looks at the queue, the activities and the do-not-contact
 * list. Every helper opens its own unit of work, so a check sees only what an earlier step
 * committed.
 */
#include "app/services/replies/held_reply_decisions.hpp"

#include <gtest/gtest.h>

#include "app/access/account.hpp"
#include "app/errors/api_error.hpp"
#include "app/policy/reply_holds.hpp"
#include "app/services/records/messages.hpp"
#include "app/services/replies/apply_reply.hpp"
#include "app/services/send_queue/queue_store.hpp"
#include "app/testing/mail_database.hpp"

namespace kovanta::replies {
namespace {

// Sets up four mails: one already sent, which the reply answers, two queued ones to different
// addresses, and a draft whose address differs from the sent one only in letter case.
class HeldReplyTest : public ::testing::Test {
  protected:
    HeldReplyTest() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        sent_ = database_.add_mail(uow, "taro@target.jp", "送信済み", "2026-12-01T10:00");
        queued_ = database_.add_mail(uow, "taro@target.jp", "送信予約", "");
        other_ = database_.add_mail(uow, "jiro@else.jp", "送信予約", "");
        draft_ = database_.add_mail(uow, "Taro@Target.jp", "下書き", "");
        uow.commit();
        // The mail to taro is due at 09:00 and the one to jiro at 09:30, so next_due() names the
        // first unless a hold or a stop takes it out of the queue.
        database_.exec("UPDATE messages SET scheduled_at = '2026-12-01T09:00' WHERE id = ?",
                       queued_);
        database_.exec("UPDATE messages SET scheduled_at = '2026-12-01T09:30' WHERE id = ?",
                       other_);
    }

    // A reply from the recipient's colleague, held for the user.
    std::string hold() {
        // The sender differs from the address the mail went to, so the tests can tell whether both
        // are covered.
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        ReplyMessage reply;
        reply.from = "hanako@target.jp";
        reply.subject = "Re: ご案内";
        const AnsweredMail mail{sent_, database_.company_id(), "taro@target.jp", "本文"};
        apply_held_reply(uow, database_.tenant_id(), reply, mail, "不要です。\n来月また。", "");
        uow.commit();
        return database_.text("SELECT id FROM held_replies ORDER BY rowid DESC LIMIT 1");
    }

    // Runs `action` as a request does; returns the ApiError status, 0 when it went through.
    int request(const std::function<void(Ctx&)>& action) {
        // An ApiError returns before the commit, so a refused action is not committed; other
        // exceptions pass through and fail the test.
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        auto [tenant, user] = ensure_account(uow);
        Ctx ctx{uow, std::move(user), std::move(tenant)};
        try {
            action(ctx);
        } catch (const ApiError& e) {
            return e.status();
        }
        uow.commit();
        return 0;
    }

    std::string next_due() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        // The moment asked about lies after both scheduled times, so both queued mails count as
        // due and only their order or a hold decides the result.
        return send_store::next_due(uow.db(), database_.tenant_id(), "2026-12-02T00:00")
            .value_or("");
    }

    bool held(const char* address) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        return is_held_address(uow, database_.tenant_id(), address);
    }

    testing::MailDatabase database_;
    std::string sent_, queued_, other_, draft_;
};

TEST_F(HeldReplyTest, AHeldReplyKeepsMailWaitingUntilTheUserLetsItGo) {
    const auto id = hold();
    EXPECT_TRUE(held("taro@target.jp"));
    // The reply was held with the address in lower case; the lookup has to match whatever the
    // letter case.
    EXPECT_TRUE(held("Hanako@Target.jp"));
    EXPECT_FALSE(held("jiro@else.jp"));
    EXPECT_EQ(next_due(), other_);  // the earlier mail to the held address waits
    EXPECT_EQ(request([&](Ctx& ctx) { approve_message(ctx, draft_, ""); }), 409);
    EXPECT_EQ(database_.text("SELECT status FROM messages WHERE id = ?", queued_), "送信予約");

    EXPECT_EQ(request([&](Ctx& ctx) { continue_after_reply(ctx, id); }), 0);
    EXPECT_FALSE(held("taro@target.jp"));
    EXPECT_EQ(next_due(), queued_);
    EXPECT_EQ(request([&](Ctx& ctx) { approve_message(ctx, draft_, ""); }), 0);
    EXPECT_EQ(database_.text("SELECT detail FROM activities WHERE type = '警告解除'"),
              "hanako@target.jp からの返信を確認し、配信停止の依頼ではないとして送信を再開");
    // Continuing lifts the hold without putting an address on the do-not-contact list.
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM suppressions"), 0);
    // The first decision deleted the row, so a second one finds nothing and gets 404.
    EXPECT_EQ(request([&](Ctx& ctx) { continue_after_reply(ctx, id); }), 404);
}

TEST_F(HeldReplyTest, StoppingAfterAHeldReplyListsBothAddresses) {
    const auto id = hold();
    EXPECT_EQ(request([&](Ctx& ctx) { stop_after_reply(ctx, id); }), 0);
    EXPECT_FALSE(held("taro@target.jp"));
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM suppressions WHERE reason = '配信停止の返信' "
                              "AND value IN ('taro@target.jp', 'hanako@target.jp')"),
              2);
    EXPECT_EQ(database_.text("SELECT status || ' ' || error FROM messages WHERE id = ?", queued_),
              "送信停止 配信停止の返信があったため");
    // Stopping reaches drafts as well as queued mail, again across the difference in letter case.
    EXPECT_EQ(database_.text("SELECT status FROM messages WHERE id = ?", draft_), "送信停止");
    EXPECT_EQ(next_due(), other_);
    EXPECT_EQ(
        database_.text("SELECT detail FROM activities WHERE type = '配信停止'"),
        "hanako@target.jp からの返信を確認し taro@target.jp、hanako@target.jp を配信停止に登録");
    EXPECT_EQ(request([&](Ctx& ctx) { stop_after_reply(ctx, id); }), 404);
}

}  // namespace
}  // namespace kovanta::replies
