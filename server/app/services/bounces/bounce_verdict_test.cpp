/*
 * Checks the verdicts of fault_of against a table of codes and receiver wordings, and the two code
 * readers against short strings. Table codes go through status_code_of first, so a parsing error
 * would also show up as a wrong verdict. The rows run the real bounce patterns, so a change to a
 * wording list can fail here too.
 */
#include "app/services/bounces/bounce_verdict.hpp"

#include <gtest/gtest.h>

namespace kovanta::bounces {
namespace {

// Gives verdicts readable names in failure messages. The switch has no default, so compilers can
// warn when a new Fault value is not handled; the last return serves values outside the enum.
const char* name_of(Fault fault) {
    switch (fault) {
        case Fault::kNone:
            return "nobody";
        case Fault::kRecipient:
            return "recipient";
        case Fault::kSender:
            return "sender";
    }
    return "?";
}

// The code's class and subject decide; the receiver's words decide where the code leaves it open,
// and a recipient named as unknown outweighs a policy code.
TEST(BounceVerdict, FaultByStatusCodeAndWording) {
    // Many rows pin the order of the tests. "5.4.1" with "All recipient addresses rejected" blames
    // the recipient through its words, since subject 4 alone blames nobody. In the RESOLVER.RST
    // row "authentication required" is blanked as a sender refusal, but "RESOLVER.RST." remains
    // and names the recipient. "4.2.2" with "user unknown" blames nobody, because class 4 returns
    // before the words are read.
    constexpr auto kNobody = Fault::kNone;
    constexpr auto kRecipient = Fault::kRecipient;
    constexpr auto kSender = Fault::kSender;
    struct Case {
        const char* code;  // "" for none
        const char* words;
        Fault expected;
    } cases[] = {
        {"5.1.1", "550 5.1.1 <a@example.jp>: Recipient address rejected: User unknown", kRecipient},
        {"5.1.10", "", kRecipient},
        {"5.1.2", "Host unknown", kRecipient},
        {"5.2.1", "The email account that you tried to reach is disabled", kRecipient},
        {"5.0.0", "", kRecipient},
        {"5.2.2", "550 5.2.2 Mailbox full", kNobody},
        {"5.2.2", "", kNobody},
        {"", "550 Mailbox quota exceeded (user is over quota)", kNobody},
        {"5.0.0", "552 sorry, mailbox is full", kNobody},
        {"", "550 宛先のメールボックスが容量超過のため受信できません", kNobody},
        {"5.2.3", "Message length exceeds administrative limit", kNobody},
        {"5.3.4", "552 5.3.4 Message size exceeds fixed limit", kNobody},
        {"5.4.4", "Host or domain name not found. Name service error", kNobody},
        {"5.4.6", "mail forwarding loop", kNobody},
        {"5.4.1", "550 5.4.1 All recipient addresses rejected : Access denied", kRecipient},
        {"5.7.1", "554 5.7.1 <a@example.jp>: Relay access denied", kSender},
        {"5.7.1", "550 5.7.1 <a@example.jp>: Recipient address rejected: user unknown", kRecipient},
        {"5.7.1", "RESOLVER.RST.AuthRequired; authentication required", kRecipient},
        {"5.7.1", "Message rejected", kSender},
        {"5.7.708", "Access denied, traffic not accepted from this IP", kSender},
        {"5.1.8", "", kSender},
        {"5.1.1", "553 Domain of sender address me@mine.example does not exist", kSender},
        {"5.0.0", "Client host [192.0.2.1] blocked using zen.spamhaus.org", kSender},
        {"", "550 relay not permitted, authentication required", kSender},
        {"", "554 not accepting messages from 192.0.2.1: your IP address is listed at a DNSBL",
         kSender},
        {"", "550 Your message was rejected because it looks like spam", kSender},
        {"", "受信側で迷惑メールと判定されたため拒否されました 550", kSender},
        {"", "送信元IPアドレスがブラックリストに登録されているため拒否しました", kSender},
        {"", "550 no such user here", kRecipient},
        {"", "554 delivery error: dd This user doesn't have a example.jp account", kRecipient},
        {"", "550 Administrative prohibition", kSender},
        {"", "宛先のメールアドレスは存在しません", kRecipient},
        {"", "User Neko is not listed in the Domino directory", kRecipient},
        {"", "550 Requested action not taken", kRecipient},
        {"", "宛先が見つかりません", kNobody},
        {"", "Connection timed out", kNobody},
        {"4.2.2", "452 4.2.2 user unknown", kNobody},
        {"4.7.1", "blocked using zen.spamhaus.org", kNobody},
    };
    for (const auto& c : cases) {
        // An empty code becomes nullopt, which sends the row down the path where permanent wording
        // decides.
        const auto code = std::string(c.code).empty() ? std::nullopt : status_code_of(c.code);
        // EXPECT lets the loop go on after a failure, and the streamed code and words show which
        // row it was.
        EXPECT_STREQ(name_of(fault_of(code, c.words)), name_of(c.expected))
            << c.code << " " << c.words;
    }
}

TEST(BounceVerdict, ReadsTheCodeThatSaysMost) {
    // The detail is read as a whole number, 10 and not 1.
    EXPECT_EQ(status_code_of("5.1.10 (x)")->detail, 10);
    EXPECT_FALSE(status_code_of("smtp; 550 5.1.1"));
    // Two parts are not a code; the pattern needs class, subject and detail.
    EXPECT_FALSE(status_code_of("5.1"));
    // 503 and 550 have no dots and are passed over; 5.0.0 is held as a fallback until 5.2.1 says
    // more.
    EXPECT_EQ(telling_code_in("503 5.0.0 Need RCPT; 550 5.2.1 disabled", 5)->text, "5.2.1");
    // 4.4.1 says more but has the wrong class, so the 5.0.0 fallback is returned.
    EXPECT_EQ(telling_code_in("5.0.0 then 4.4.1", 5)->text, "5.0.0");
    EXPECT_FALSE(telling_code_in("4.4.1 only", 5));
}

}  // namespace
}  // namespace kovanta::bounces
