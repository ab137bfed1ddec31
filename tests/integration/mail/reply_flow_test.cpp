// Replies in the Dovecot inbox to mail the server really sent through the SMTP server: a request
// to stop (matched by In-Reply-To, or by the sender's address alone) suppresses the address and
// stops its queued mail; a plain reply becomes an activity and the dashboard's count; machine
// answers are left alone; nothing is read twice or marked seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/imap_reader.hpp"
#include "support/mail_app.hpp"

namespace itest {
namespace {

using namespace std::chrono_literals;

// The counter is shared by the whole process, so each reply has its own Message-ID. An empty
// in_reply_to leaves the header out altogether, and extra_headers must end with a newline or it
// would run into MIME-Version.
std::string reply(const std::string& from, const std::string& in_reply_to, const std::string& body,
                  const std::string& extra_headers = "") {
    static int replies = 0;
    return "From: " + from + "\nTo: reply@test-shoji.jp\nSubject: Re: ご案内\n" +
           "Message-ID: <reply-" + std::to_string(++replies) + "@answers.example.jp>\n" +
           (in_reply_to.empty() ? "" : "In-Reply-To: <" + in_reply_to + ">\n") + extra_headers +
           "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: 8bit\n\n" +
           body;
}

// The delivered copy of the message that carries this Message-ID, or "".
std::string delivered_with_id(const MailFolder& folder, const std::string& id) {
    // A Maildir keeps fresh mail in new and moves it to cur once a mail client has picked it up,
    // so a copy can be in either. A folder that does not exist yet is skipped.
    for (const char* sub : {"new", "cur"}) {
        const auto dir = folder.maildir() / sub;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            const auto mail = parse_mail(bytes.str());
            const auto it = mail.headers.find("message-id");
            // The angle brackets make the match exact: the id 1@x is not found inside <11@x>.
            if (it != mail.headers.end() && it->second.find("<" + id + ">") != std::string::npos) {
                return bytes.str();
            }
        }
    }
    return "";
}

// Sends three real mails, queues one more for each address, then delivers five replies and has the
// server read them in one check. The replies differ in one respect each: matched by id, matched by
// address alone, plain, automatic, and from a stranger. Only the first two may stop anything.
TEST(ReplyFlow, RepliesToSentMailStopTheAddressOrBecomeActivities) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    MailApp app(folder);
    app.store_account(smtp_account(smtp.port(), dovecot.port()));
    auto& seed = app.seed();

    const std::vector<std::string> to = {"taro@target.co.jp", "hanako@other.co.jp",
                                         "jiro@third.co.jp"};
    std::vector<std::string> sent;
    for (const auto& address : to) {
        sent.push_back(app.approved_mail(address, "ご案内", "本文です。"));
        // Each mail must be sent before the test goes on, since the replies below quote the
        // Message-ID stored with the send.
        ASSERT_EQ(app.wait_status(sent.back(), 15s), "送信済み") << address;
    }
    // The Message-ID stored with the send is the one the mail left with.
    const auto taro_id = seed.text("SELECT rfc_message_id FROM messages WHERE id = ?", sent[0]);
    const auto jiro_id = seed.text("SELECT rfc_message_id FROM messages WHERE id = ?", sent[2]);
    ASSERT_NE(taro_id.find('@'), std::string::npos) << taro_id;
    // Looks for the stored id in the delivered copies, so a header rewritten on the way out would
    // show up here and not as a reply that fails to match.
    EXPECT_NE(delivered_with_id(folder, taro_id), "");
    EXPECT_NE(delivered_with_id(folder, jiro_id), "");

    // Mail still waiting for each address: the stop requests must end it.
    const auto company = seed.company("後続株式会社");
    std::map<std::string, std::string> queued;
    for (const auto& address : to) {
        queued[address] = seed.message(company, "email", "送信予約", address);
        // A date in 2099 keeps the worker from sending these during the test, so a change of
        // status can only come from the replies.
        seed.exec("UPDATE messages SET scheduled_at = '2099-01-01T09:00' WHERE id = ?",
                  queued[address]);
    }

    // The sender has a display name and capitals, yet the suppression expected below is the plain
    // lower-case address.
    folder.deliver(reply("山田太郎 <Taro@Target.co.jp>", taro_id,
                         "配信停止でお願いします。\n\n> 本文です。\n"));
    folder.deliver(
        reply("hanako@other.co.jp", "", "お世話になっております。\n今後のご連絡は不要です。\n"));
    // The stop words stand only in the quoted part, below the "On ... wrote:" line. Reading the
    // quote as the sender's own text would wrongly stop this address.
    folder.deliver(
        reply("jiro@third.co.jp", jiro_id,
              "資料を拝見しました。来週お電話ください。\n\n"
              "On Mon, 14 Dec 2026 sales@test-shoji.jp wrote:\n> 配信停止とご返信ください\n"));
    // The body asks to stop, but the Auto-Submitted header marks it as a machine's answer, so it
    // must add neither a suppression nor an activity of type 返信.
    folder.deliver(reply("jiro@third.co.jp", jiro_id, "不在にしております。配信停止\n",
                         "Auto-Submitted: auto-replied\n"));
    // No mail was ever sent to this address, so even a clear stop request must leave the
    // suppressions at two.
    folder.deliver(reply("stranger@nowhere.jp", "", "配信停止\n"));
    folder.share();

    // The bounce check also reads the replies, so this one call handles all five. The error field
    // is checked besides the status, since it is part of a 200 answer.
    auto client = app.server().client();
    auto answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error"], "") << answer->body;

    for (const auto* address : {"taro@target.co.jp", "hanako@other.co.jp"}) {
        EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions WHERE kind = 'メールアドレス' AND "
                             "value = ? AND reason = '配信停止の返信'",
                             address),
                  1)
            << address;
        // Status and error are joined so that one comparison covers both: the mail must be
        // stopped, and for this reason.
        EXPECT_EQ(
            seed.text("SELECT status || ' ' || error FROM messages WHERE id = ?", queued[address]),
            "送信停止 配信停止の返信があったため")
            << address;
    }
    // Neither the plain reply nor the automatic one may touch the mail still queued for this
    // address.
    EXPECT_EQ(seed.text("SELECT status FROM messages WHERE id = ?", queued["jiro@third.co.jp"]),
              "送信予約");
    // The total rules out extra entries that the two checks by address would miss, such as one for
    // the stranger or for jiro.
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions"), 2);
    EXPECT_EQ(seed.text("SELECT detail FROM activities WHERE type = '配信停止' AND detail LIKE "
                        "'taro@%'"),
              "taro@target.co.jp から配信停止の返信があったため taro@target.co.jp を配信停止に登録"
              "（件名: Re: ご案内）");
    // The logged text ends before the quote, which shows that only the words the sender wrote are
    // kept.
    EXPECT_EQ(seed.text("SELECT detail FROM activities WHERE type = '返信'"),
              "jiro@third.co.jp から返信がありました（件名: Re: ご案内）: "
              "資料を拝見しました。来週お電話ください。");
    // The reply must also be tied to a company, or it would not show up in that company's history.
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM activities WHERE type = '返信' AND company_id "
                         "IS NOT NULL"),
              1);

    auto snapshot = client->Get("/api/bootstrap");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(nlohmann::json::parse(snapshot->body)["replyStats"]["count"], 1);

    // Read once: a second look finds nothing new; nor does one that starts over (as after a pass
    // that ended before it stored its place). The mailbox is as it was.
    const auto activities = seed.count("SELECT COUNT(*) FROM activities");
    answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer && answer->status == 200);
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM activities"), activities);
    // Putting the stored place back to 0 makes the next check go through the whole mailbox again,
    // so known replies have to be recognised by something other than their position.
    seed.exec("UPDATE tenants SET options = json_set(options, '$.bounce.lastUid', 0)");
    answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer && answer->status == 200);
    // The three sent mails and the five replies lie in the same mailbox, so its last UID is 8.
    // Reaching it shows that the check really went through everything again.
    EXPECT_EQ(nlohmann::json::parse(answer->body)["lastUid"], 8) << answer->body;
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM activities"), activities);
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions"), 2);
    const ImapLogin login{dovecot.port(), kMailUser, kMailPassword, folder.ca_file().string()};
    const auto flags = imap_command(login, "UID FETCH 1:* (FLAGS)");
    // Proves that the fetch returned something; an empty answer would pass the next check without
    // showing anything.
    EXPECT_NE(flags.find("FLAGS"), std::string::npos) << flags;
    EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;
}

}  // namespace
}  // namespace itest

namespace itest {
namespace {

// A reply that may or may not ask to stop is held: mail to the address waits, approval is
// refused, and the user's two decisions are routes that log what was decided.
TEST(ReplyFlow, UnsureRepliesWaitForTheUsersDecision) {
    MailFolder folder;
    SmtpServer smtp(folder, SmtpMode::kStartTls);
    Dovecot dovecot(folder);
    MailApp app(folder);
    app.store_account(smtp_account(smtp.port(), dovecot.port()));
    auto& seed = app.seed();
    const std::vector<std::string> to = {"taro@target.co.jp", "hanako@other.co.jp"};
    // Both maps are keyed by address: ids has the Message-ID each reply refers to, drafts the
    // unsent mail that the user's decision will release or stop.
    std::map<std::string, std::string> ids, drafts;
    const auto company = seed.company("保留株式会社");
    for (const auto& address : to) {
        const auto sent = app.approved_mail(address, "ご案内", "本文です。");
        ASSERT_EQ(app.wait_status(sent, 15s), "送信済み") << address;
        ids[address] = seed.text("SELECT rfc_message_id FROM messages WHERE id = ?", sent);
        drafts[address] = seed.message(company, "email", "下書き", address);
    }
    for (const auto& address : to) {
        // The text declines the offer but also promises to write again next month, so it is
        // neither a clear stop nor a plain reply. Both addresses get the same words, so only the
        // user's decision can make their outcomes differ.
        folder.deliver(
            reply(address, ids[address], "ご提案の件、不要です。\n来月また連絡します。\n"));
    }
    folder.share();

    auto client = app.server().client();
    auto answer = client->Post("/api/bounces/check", "{}", "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "");
    answer = client->Get("/api/bootstrap");
    ASSERT_TRUE(answer);
    const auto held = nlohmann::json::parse(answer->body)["heldReplies"];
    ASSERT_EQ(held.size(), 2u) << held.dump();
    std::map<std::string, std::string> held_ids;
    for (const auto& h : held) {
        // The held text keeps its inner line break and loses the trailing one.
        EXPECT_EQ(h["text"], "ご提案の件、不要です。\n来月また連絡します。");
        // Keyed by sender, so the test does not depend on the order in which the held replies are
        // listed.
        held_ids[h["from"].get<std::string>()] = h["id"];
    }
    // Holding a reply must not suppress the address by itself; that takes the user's decision.
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions"), 0);

    // The far date lets an approval succeed without the worker sending the mail while the test
    // runs.
    const auto approve = [&](const std::string& address) {
        return client->Post("/api/messages/" + drafts[address] + "/approve",
                            R"({"scheduledAt": "2099-01-01T09:00"})", "application/json");
    };
    answer = approve("taro@target.co.jp");
    ASSERT_TRUE(answer);
    // The draft itself can be approved, as the same call shows after the decision; only the held
    // reply stands in its way.
    EXPECT_EQ(answer->status, 409) << answer->body;

    answer = client->Post("/api/replies/" + held_ids["taro@target.co.jp"] + "/continue", "{}",
                          "application/json");
    ASSERT_TRUE(answer);
    // Deciding to continue clears the hold, so the call that was refused with 409 is repeated
    // unchanged and must now succeed.
    EXPECT_EQ(answer->status, 200) << answer->body;
    answer = approve("taro@target.co.jp");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;

    answer = client->Post("/api/replies/" + held_ids["hanako@other.co.jp"] + "/stop", "{}",
                          "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    // This draft was never approved, so the stop has to reach drafts as well as mail already
    // scheduled.
    EXPECT_EQ(seed.text("SELECT status FROM messages WHERE id = ?", drafts["hanako@other.co.jp"]),
              "送信停止");
    // The reason is the same as for a stop request recognised automatically, so both ways lead to
    // one kind of entry.
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM suppressions WHERE value = 'hanako@other.co.jp' "
                         "AND reason = '配信停止の返信'"),
              1);
    // LIKE with a trailing % fixes only the start of the text: who replied, and that the user
    // looked at the reply.
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM activities WHERE type = '警告解除' AND detail LIKE "
                         "'taro@target.co.jp からの返信を確認し%'"),
              1);
    EXPECT_EQ(seed.count("SELECT COUNT(*) FROM activities WHERE type = '配信停止' AND detail LIKE "
                         "'hanako@other.co.jp からの返信を確認し%'"),
              1);

    // Decided once: a second decision finds nothing held.
    answer = client->Post("/api/replies/" + held_ids["hanako@other.co.jp"] + "/continue", "{}",
                          "application/json");
    ASSERT_TRUE(answer);
    // The opposite decision is refused too, so a late click on continue cannot undo the stop.
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["detail"], "確認待ちの返信が見つかりません");
}

}  // namespace
}  // namespace itest
