/*
 * Pins down how replies are cut from the mail they answer, with sample bodies beside the text that
 * should remain. The samples cover the marks that mail programs put before an original, a sent
 * footer pasted back without quote signs, and HTML with quoted blocks. The tables print the input
 * on a mismatch, which shows the failing case.
 */
#include "app/services/replies/reply_text.hpp"

#include <gtest/gtest.h>

namespace kovanta::replies {
namespace {

// Many samples carry a stop word below the cut, so a missed mark would leave the sender's own
// words in the result. The "From:" pair is the counterexample: without a Sent: or Subject: line
// near it, the text stays whole.
TEST(ReplyText, OwnTextEndsWhereTheOriginalIsQuoted) {
    struct Case {
        const char* body;
        const char* expected;
    } cases[] = {
        {"配信停止\r\n\r\n> ご提案です。\r\n> 配信停止とご返信ください", "配信停止"},
        {"興味があります\n＞ 配信停止とご返信ください", "興味があります"},
        {"ありがとうございます\n\n-----Original Message-----\nFrom: a@b.jp\n配信停止",
         "ありがとうございます"},
        {"了解です\n----- 元のメッセージ -----\n配信停止", "了解です"},
        {"Sounds good\n\nOn Mon, 14 Dec 2026 at 10:00, Sales <sales@\nexample.jp> wrote:\nstop",
         "Sounds good"},
        {"Thanks\nOn Mon, Dec 14, 2026 Sales <sales@example.jp> wrote:\nunsubscribe", "Thanks"},
        {"拝見しました\n2026年12月14日(月) 10:00 営業 <sales@example.jp>:\n配信停止",
         "拝見しました"},
        {"承知しました\n\n2026/12/14 10:00、株式会社サンプル のメッセージ：\n配信停止",
         "承知しました"},
        {"検討します\n________________________________\n差出人: sales@example.jp\n"
         "送信日時: 2026年12月14日 10:00\n件名: ご提案\n配信停止",
         "検討します"},
        {"検討します\nFrom: 山田\nSent: Monday\nSubject: ご提案\nunsubscribe", "検討します"},
        {"From: の行だけなら本文です\nfrom: the sales team again",
         "From: の行だけなら本文です\nfrom: the sales team again"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(own_text(c.body), c.expected) << c.body;
}

// The footer is passed as one string of several lines. In the body its last line is indented by
// two blanks and still has to match, and 「送信者:」 alone must not count as a header block.
TEST(ReplyText, LinesOfTheSentMailPastedBackUnquotedAreNotTheReplysOwn) {
    const std::string footer =
        "\n――――――――――――――――――――\n送信者: 株式会社サンプル\n"
        "今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信ください。";
    EXPECT_EQ(
        own_text("資料をお願いします\n\n送信者: 株式会社サンプル\n  今後このようなご案内が不要な"
                 "場合は、お手数ですが本メールに「配信停止」とご返信ください。\n",
                 {footer}),
        "資料をお願いします");
}

// The samples fix the difference between a source line break, which becomes a blank, and <br>,
// which becomes a line break. They also fix that unclosed tags lose no text and that a no-break
// space is kept as it is.
TEST(ReplyText, HtmlRepliesAreReadWithoutTheirQuotedOriginal) {
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<div dir=\"ltr\">配信停止で\nお願いします<br>山田</div><div class=\"gmail_quote\">"
         "<div>On Mon wrote:</div><blockquote>ご提案です</blockquote></div>",
         "配信停止で お願いします\n山田"},
        {"<html><head><style>p{}</style><title>t</title></head><body><p>興味あり</p>"
         "<blockquote type=\"cite\">配信停止とご返信ください</blockquote></body></html>",
         "興味あり"},
        {"<p>壊れた<b>HTML", "壊れたHTML"},
        {"<p>Thanks&nbsp;&amp; regards</p>", "Thanks\u00a0& regards"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(html_to_text(c.html), c.expected) << c.html;
}

}  // namespace
}  // namespace kovanta::replies
