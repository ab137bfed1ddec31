/*
 * Feeds literal messages to read_reply and checks the fields it returns: decoding of headers and
 * body, the choice of HTML when there is no plain text, and the signs of a machine-written mail.
 * No mailbox or database is involved.
 */
#include "app/services/replies/reply_message.hpp"

#include <gtest/gtest.h>

namespace kovanta::replies {
namespace {

TEST(ReplyMessage, SenderAnsweredIdsAndTextAreRead) {
    const auto m = read_reply(
        "From: =?UTF-8?B?5bGx55Sw?= <Taro@Target.CO.JP>\r\n"
        "Subject: =?UTF-8?B?UmU6IOOBlOaPkOahiA==?=\r\n"
        "Message-ID: <r1@target.co.jp>\r\n"
        "In-Reply-To: <abc@sender.jp>\r\n"
        "References: <first@sender.jp>\r\n <abc@sender.jp>\r\n"
        "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n"
        "\x1b$B<u?.Dd;_\x1b(B\r\n");
    EXPECT_EQ(m.from, "taro@target.co.jp");
    EXPECT_EQ(m.subject, "Re: ご提案");
    EXPECT_EQ(m.message_id, "r1@target.co.jp");
    EXPECT_EQ(m.answers,
              (std::vector<std::string>{"abc@sender.jp", "first@sender.jp", "abc@sender.jp"}));
    EXPECT_FALSE(m.automatic);
    // The body is sent as ISO-2022-JP with escape sequences and must arrive as UTF-8, line ending
    // included.
    EXPECT_EQ(m.text, "受信停止\r\n");
}

TEST(ReplyMessage, HtmlOnlyReplyIsReadAsText) {
    const auto m = read_reply(
        "From: a@b.jp\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=X\n\n"
        "--X\nContent-Type: text/html; "
        "charset=utf-8\n\n<p>配信停止</p><blockquote>引用</blockquote>\n"
        "--X--\n");
    // Only the sender's paragraph is left; the blockquote's text is not part of the result.
    EXPECT_EQ(m.text, "配信停止");
}

// The first two cases guard against false alarms: an ordinary reply subject and Auto-Submitted
// with the value no. Each other case carries one sign of a machine.
TEST(ReplyMessage, MachineWrittenMailIsNotAPersonsReply) {
    struct Case {
        const char* headers;
        bool automatic;
    } cases[] = {
        {"From: a@b.jp\nSubject: Re: ご提案\n", false},
        {"From: a@b.jp\nAuto-Submitted: no\n", false},
        {"From: a@b.jp\nAuto-Submitted: auto-replied\n", true},
        {"From: a@b.jp\nX-Autoreply: yes\n", true},
        {"From: a@b.jp\nPrecedence: bulk\n", true},
        {"From: a@b.jp\nList-Id: <news.b.jp>\n", true},
        {"From: a@b.jp\nReturn-Path: <>\n", true},
        {"From: MAILER-DAEMON@b.jp\n", true},
        {"From: a@b.jp\nContent-Type: multipart/report; report-type=delivery-status\n", true},
        {"From: a@b.jp\nSubject: 自動返信: ご提案\n", true},
        {"From: a@b.jp\nSubject: Automatic reply: ご提案\n", true},
        {"From: a@b.jp\nSubject: Out of Office: ご提案\n", true},
    };
    for (const auto& c : cases) {
        // The added newline is the blank line that ends the header block.
        EXPECT_EQ(read_reply(std::string(c.headers) + "\n").automatic, c.automatic) << c.headers;
    }
}

}  // namespace
}  // namespace kovanta::replies
