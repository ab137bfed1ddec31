/*
 * Tests the breaker against a real database, from stored messages and failure texts to the pause
 * and its log entry. The fixture's helpers each open their own unit of work and commit, so every
 * step sees what the earlier ones stored. Time is passed in, so stamps and the order of sends
 * around a resume are fixed. The first two tests cover the bounce rule and the effect of a resume
 * on it, the third the failure streak.
 */
#include "app/services/send_queue/circuit_breaker.hpp"

#include <gtest/gtest.h>

#include "app/testing/mail_database.hpp"

namespace kovanta::breaker {
namespace {

using namespace std::chrono;

// Later than the default sends of `sent` (the 15th from 09:00) and earlier than those given day
// 16, hour 11 or 12. A resume at this moment therefore separates the two groups.
const LocalMoment kNow = local_days{year{2026} / December / 16} + hours(10);

class CircuitBreaker : public ::testing::Test {
  protected:
    // `pattern` from the oldest send to the newest: 'b' bounced, 's' still counted as sent.
    void sent(const std::string& pattern, int day = 15, int hour = 9) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        for (size_t i = 0; i < pattern.size(); ++i) {
            // One minute per letter gives each mail of a call its own sent_at, so "newest" is well
            // defined. Letter 0 is 09:00 and letter 61 would be 10:01.
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "2026-12-%02dT%02zu:%02zu", day, hour + i / 60,
                          i % 60);
            database_.add_mail(uow, "to" + std::to_string(i) + "@target.jp",
                               pattern[i] == 'b' ? "失敗" : "送信済み", stamp);
        }
        uow.commit();
    }

    void set_options(const nlohmann::json& options) {
        // Replaces the whole options object, so keys set by an earlier call are gone.
        database_.exec("UPDATE tenants SET options = ?", options.dump());
    }

    std::optional<Pause> check() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        check_bounces(uow, database_.tenant_id(), kNow);
        uow.commit();
        return pause_of(uow.db(), database_.tenant_id());
    }

    void record(const std::optional<std::string>& failure) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        // The tenant is read again for each send, so options changed between two calls take
        // effect.
        record_send(uow, *db::find_tenant(uow.db(), database_.tenant_id()), failure, kNow);
        uow.commit();
    }

    std::optional<Pause> pause() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        return pause_of(uow.db(), database_.tenant_id());
    }

    bool resume_now(LocalMoment now = kNow) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        const bool resumed = resume(uow, database_.tenant_id(), "山田", now);
        uow.commit();
        return resumed;
    }

    testing::MailDatabase database_;
};

// Which of the last sends count: only the newest `breakerBounceWindow`, and a rule set to 0 is off.
TEST_F(CircuitBreaker, ThirdBounceAmongTheLastTwentySendsPauses) {
    struct Case {
        const char* name;
        std::string sends;  // oldest first
        nlohmann::json options;
        bool paused;
    } cases[] = {
        {"two bounces", "bsssssbsssss", {}, false},
        {"three bounces among twenty", "sssbsssssbssssssssb", {}, true},
        {"the oldest of three is 21st newest", "b" + std::string(18, 's') + "bb", {}, false},
        {"a wider window", "b" + std::string(18, 's') + "bb", {{"breakerBounceWindow", 21}}, true},
        {"rule off", "bbbbb", {{"breakerBounceCount", 0}}, false},
        {"two is enough when set", "sbsb", {{"breakerBounceCount", 2}}, true},
    };
    for (const auto& c : cases) {
        database_.exec("DELETE FROM messages");
        // A pause left by the previous case would make check_bounces return early, and its row
        // would decide this case too.
        database_.exec("DELETE FROM send_breakers");
        // A case written with {} holds a null json value; it is stored as an empty object, so the
        // defaults apply.
        set_options(c.options.is_null() ? nlohmann::json::object() : c.options);
        sent(c.sends);
        EXPECT_EQ(check().has_value(), c.paused) << c.name;
    }
    // The last case is still in the database: "sbsb" with a count of 2, hence two bounces in the
    // text and the default window of 20.
    const auto last = pause();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->reason,
              "直近の送信（最大20通）のうち2通が返送されました（宛先不明や送信元の拒否）");
    EXPECT_EQ(last->paused_at, "2026-12-16T10:00");
}

TEST_F(CircuitBreaker, ResumeLogsAndOnlyLaterSendsCountAgain) {
    sent("bbb");
    ASSERT_TRUE(check());
    EXPECT_EQ(database_.text("SELECT detail FROM activities"),
              "送信を一時停止しました: "
              "直近の送信（最大20通）のうち3通が返送されました（宛先不明や送信元の拒否）");
    EXPECT_TRUE(resume_now());
    EXPECT_FALSE(pause());
    EXPECT_FALSE(resume_now());  // nothing to resume
    EXPECT_EQ(database_.count("SELECT COUNT(*) FROM activities WHERE detail = '送信を再開しました' "
                              "AND user = '山田' AND company_id IS NULL"),
              1);
    // The three old bounces stay in the last twenty but belong to before the resume.
    sent("sb", 16, 11);
    EXPECT_FALSE(check());
    sent("bb", 16, 12);
    EXPECT_TRUE(check());
}

// Only login and connection failures make a row; a success or any other failure breaks it.
TEST_F(CircuitBreaker, TwoLoginOrConnectionFailuresInARowPause) {
    // The streak goes 1, 0, 1, 0, 1: the success and the refused recipient each set it back, so
    // the timeout is only the first of a new row. The unresolved host then makes it 2, and its
    // text becomes the reason.
    record("AuthenticationError: Login failed (535)");
    record(std::nullopt);
    record("ConnectionRefusedError: Couldn't connect to server");
    record("RefusedError: Recipient refused (550)");
    record("TimeoutError: 30秒間応答がありません");
    EXPECT_FALSE(pause());
    record("HostNotFoundError: Couldn't resolve host name");
    const auto paused = pause();
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->reason,
              "2回続けて送信用メールサーバーへのログインまたは接続に失敗しました"
              "（HostNotFoundError: Couldn't resolve host name）");

    // The resume also clears the streak, so the five failures below count up from 0. They reach 5,
    // but with the limit at 0 none of them trips.
    resume_now();
    set_options({{"breakerFailureStreak", 0}});
    for (int i = 0; i < 5; ++i) record("AuthenticationError: Login failed (535)");
    EXPECT_FALSE(pause());
}

}  // namespace
}  // namespace kovanta::breaker
