#include "app/services/bounces/bounce_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/services/bounces/bounce_check.hpp"
#include "app/testing/bounce_corpus.hpp"

namespace kovanta::bounces {
namespace {

using testing::corpus_report;
using testing::corpus_table;
using testing::plain_address;
using testing::split;

struct Row {
    std::string file, kind, recipients, status, permanence;
};

std::vector<Row> index_rows() {
    std::vector<Row> rows;
    for (const auto& cells : corpus_table("index.tsv")) {
        if (cells.size() < 8) continue;
        rows.push_back({cells[0], cells[1], cells[4], cells[5], cells[7]});
    }
    return rows;
}

// Reports the patterns cannot read, each for its own reason.
const std::set<std::string> kUnreadable = {
    "eml/lhost-sendmail-25.eml",  // the failed local part is an encoded word, not an address
};
// Reports without a code whose text carries permanent wording ("User unknown", "The recipient
// name is not recognized").
const std::set<std::string> kWordingSaysPermanent = {"eml/lhost-x1-01.eml",
                                                     "eml/lhost-exchange2003-01.eml"};
// Recipients whose mailbox was full: failed for good as stated, yet the address is good.
const std::set<std::string> kFullMailboxes = {
    "eml/lhost-outlook-04.eml mikeneko@example.co.jp",
    "eml/lhost-gmail-19.eml neko-nyaan@google.example.com"};

// Every report of the corpus: permanent failures name their recipients (with the status the
// report gives) unless the mailbox was only full, everything else — delays, 4.x.x codes even when
// given up, no code and no permanent wording, ordinary mail — gives no bounce.
TEST(BounceConformance, EveryReportIsClassifiedAsItsIndexSays) {
    const auto rows = index_rows();
    ASSERT_EQ(rows.size(), 56u);
    for (const auto& row : rows) {
        const auto bounces = parse_bounce_bytes(corpus_report(row.file));
        const bool permanent =
            row.permanence.rfind("permanent", 0) == 0 || kWordingSaysPermanent.count(row.file);
        if (!permanent || kUnreadable.count(row.file)) {
            EXPECT_TRUE(bounces.empty()) << row.file << " gave " << bounces.front().address;
            continue;
        }
        const auto wanted = split(row.recipients, ", ");
        const auto statuses = split(row.status, ", ");
        for (size_t i = 0; i < wanted.size(); ++i) {
            const auto address = plain_address(wanted[i]);
            const auto it = std::find_if(bounces.begin(), bounces.end(),
                                         [&](const Bounce& b) { return b.address == address; });
            if (kFullMailboxes.count(row.file + " " + address)) {
                EXPECT_EQ(it, bounces.end()) << row.file << " bounces " << address;
                continue;
            }
            ASSERT_NE(it, bounces.end()) << row.file << " misses " << address;
            const auto status = i < statuses.size() ? statuses[i] : statuses.back();
            // A text report gives its first code to every address; a status part, each its own.
            const bool own_status = row.kind.rfind("RFC 3464", 0) == 0 || i == 0;
            if (own_status && status.size() > 2 && status[0] == '5' && status[1] == '.') {
                EXPECT_EQ(it->status, status.substr(0, status.find(' '))) << row.file;
            }
            EXPECT_FALSE(it->reason.empty()) << row.file;
        }
    }
}

// The edge cases of the report rules, each a small report written here.
TEST(BounceParser, RulesOfDeliveryStatusAndText) {
    const std::string dsn_head =
        "From: MAILER-DAEMON@mx.example.jp\nSubject: Undelivered Mail\nMIME-Version: 1.0\n"
        "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\n\n"
        "--B\nContent-Type: text/plain\n\n";
    const auto dsn = [&](const std::string& text, const std::string& block) {
        return dsn_head + text +
               "\n--B\nContent-Type: message/delivery-status\n\n"
               "Reporting-MTA: dns; mx.example.jp\n\n" +
               block + "\n--B--\n";
    };
    const auto plain = [](const std::string& text) {
        return "From: postmaster@mx.example.jp\nSubject: Returned mail\n"
               "Content-Type: text/plain; charset=utf-8\n\n" +
               text + "\n";
    };
    struct Case {
        const char* name;
        std::string report;
        std::vector<Bounce> expected;
    } cases[] = {
        {"failed 5.1.1 block",
         dsn("",
             "Final-Recipient: rfc822; Taro@Example.JP\nAction: failed\nStatus: 5.1.1\n"
             "Diagnostic-Code: smtp; 550 5.1.1 user unknown  \n"),
         {{"taro@example.jp", "5.1.1", "smtp; 550 5.1.1 user unknown"}}},
        {"delayed block, text with 4.4.1 only",
         dsn("Delivery delayed: 4.4.1 connection timed out, user unknown later?",
             "Final-Recipient: rfc822; a@example.jp\nAction: delayed\nStatus: 4.4.1\n"),
         {}},
        {"later block replaces the earlier, no diagnostic",
         dsn("",
             "Final-Recipient: rfc822; a@example.jp\nAction: failed\nStatus: 5.2.2\n\n"
             "Final-Recipient: rfc822; a@example.jp\nAction: FAILED\nStatus: 5.1.1 (x)\n"),
         {{"a@example.jp", "5.1.1", kDefaultReason}}},
        {"user unknown with 4.2.2 only", plain("user unknown: b@example.jp 4.2.2"), {}},
        {"550 5.1.1 line names every address",
         plain("c@example.jp\n550 5.1.1 user unknown\nsent by d@example.jp, again C@example.jp"),
         {{"c@example.jp", "5.1.1", "550"}, {"d@example.jp", "5.1.1", "550"}}},
        {"宛先が見つかりません is not wording", plain("宛先が見つかりません e@example.jp"), {}},
        {"宛先のユーザーが存在しません is",
         plain("宛先のユーザーが存在しません f@example.jp"),
         {{"f@example.jp", "", "宛先のユーザーが存在しません"}}},
        {"word boundary counts Japanese letters", plain("コード550番 g@example.jp"), {}},
        {"broken MIME", "Content-Type: multipart/report; boundary=\"X\"\n\n--X\nno end", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_bounce_bytes(c.report), c.expected) << c.name;
    }
}

// What a person reads in reports the first rules missed, and refusals that blame the sender: each
// a small report written here.
TEST(BounceParser, ReadsWhatAPersonReads) {
    const auto dsn = [](const std::string& blocks, const std::string& text = "see below") {
        return "From: MAILER-DAEMON@mx.example.jp\nSubject: Undelivered Mail\nMIME-Version: 1.0\n"
               "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\n\n"
               "--B\nContent-Type: text/plain\n\n" +
               text +
               "\n--B\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; "
               "mx.example.jp\n\n" +
               blocks + "\n--B--\n";
    };
    const auto plain = [](const std::string& text) {
        return "From: postmaster@mx.example.jp\nSubject: Returned mail\n"
               "Content-Type: text/plain; charset=utf-8\n\n" +
               text + "\n";
    };
    const std::string permanent_notice =
        R"({"notificationType":"Bounce","bounce":{"bounceType":"Permanent","bouncedRecipients":[)"
        R"({"emailAddress":"N@Example.jp","status":"5.1.1","diagnosticCode":"smtp; 550 5.1.1 user unknown"},)"
        R"({"emailAddress":"o@example.jp"}]}})";
    std::string wrapped = R"({"Type":"Notification","Message":")";
    for (char c : permanent_notice) wrapped += c == '"' ? std::string("\\\"") : std::string(1, c);
    wrapped += "\"}";
    struct Case {
        const char* name;
        std::string report;
        std::vector<Bounce> expected;
    } cases[] = {
        {"two recipients in one block",
         dsn("Final-Recipient: rfc822; a@example.jp\nAction: failed\nStatus: 5.1.1\n"
             "Final-Recipient: rfc822; b@example.jp\nAction: failed\nStatus: 5.2.1\n"),
         {{"a@example.jp", "5.1.1", kDefaultReason}, {"b@example.jp", "5.2.1", kDefaultReason}}},
        {"account is disabled",
         plain("c@example.jp: the account is disabled"),
         {{"c@example.jp", "", "account is disabled"}}},
        {"ディレクトリのリストにありません",
         plain("d@example.jp\n受信者のアドレスはディレクトリのリストにありません。"),
         {{"d@example.jp", "", "ディレクトリのリストにありません"}}},
        {"4.1.1 user unknown, given up",
         plain("<e@example.jp>: 450 4.1.1 User unknown\nI'm not going to try again."),
         {{"e@example.jp", "4.1.1", "User unknown"}}},
        {"4.1.1 user unknown, still trying", plain("<e@example.jp>: 450 4.1.1 User unknown"), {}},
        {"failed block with 4.1.1 user unknown",
         dsn("Final-Recipient: rfc822; f@example.jp\nAction: failed\nStatus: 4.1.1\n"
             "Diagnostic-Code: smtp; 450 4.1.1 User unknown\n"),
         {{"f@example.jp", "4.1.1", "smtp; 450 4.1.1 User unknown"}}},
        {"failed block, relay denied",
         dsn("Final-Recipient: rfc822; g@example.jp\nAction: failed\nStatus: 5.7.1\n"
             "Diagnostic-Code: smtp; 554 5.7.1 <g@example.jp>: Relay access denied\n"),
         {{"g@example.jp", "5.7.1", "smtp; 554 5.7.1 <g@example.jp>: Relay access denied", true}}},
        {"sender address rejected",
         plain("<h@example.jp>: 553 5.1.8 <me@mine.jp>: Sender address rejected: Domain not found"),
         {{"h@example.jp", "5.1.8",
           "<h@example.jp>: 553 5.1.8 <me@mine.jp>: Sender address rejected: Domain not found",
           true},
          {"me@mine.jp", "5.1.8",
           "<h@example.jp>: 553 5.1.8 <me@mine.jp>: Sender address rejected: Domain not found",
           true}}},
        {"sending IP on a block list",
         plain("i@example.jp\n550 5.7.1 Client host [192.0.2.1] blocked using zen.spamhaus.org"),
         {{"i@example.jp", "5.7.1",
           "550 5.7.1 Client host [192.0.2.1] blocked using zen.spamhaus.org", true}}},
        {"too many recipients, temporary", plain("j@example.jp 452 4.5.3 Too many recipients"), {}},
        {"a quoted original's headers do not blame the sender",
         plain(
             "k@example.jp\n550 5.1.1 user unknown\n--- Below this line is a copy of the message.\n"
             "Received-SPF: fail\nX-Spam: listed by spamhaus"),
         {{"k@example.jp", "5.1.1", "550"}}},
        {"permanent notification, wrapped",
         plain(wrapped),
         {{"n@example.jp", "5.1.1", "smtp; 550 5.1.1 user unknown"},
          {"o@example.jp", "", kDefaultReason}}},
        {"a delayed block is never suppressed by the text",
         dsn("Final-Recipient: rfc822; q@example.jp\nAction: delayed\nStatus: 4.4.1\n",
             "q@example.jp: 550 5.1.1 user unknown at the backup MX"),
         {}},
        {"a report dressed as a reply, read by its wording",
         "From: Mail Administrator <admin@example.jp>\nSubject: Re: ご案内\n\n"
         "Delivery to the following recipients failed.\n\n  r@example.jp\n\n"
         "550 no such user here\n",
         {{"r@example.jp", "", "550"}}},
        {"an ordinary reply is no report, whatever its numbers",
         "From: 山田 <yamada@example.jp>\nSubject: Re: 送信エラーについて\n\n"
         "先日のメールが宛先不明で戻ったとのこと、失礼しました。弊社は〒550-0001 大阪市西区です。"
         "担当 s@example.jp は退職しました。\n",
         {}},
        {"transient notification",
         plain(R"({"notificationType":"Bounce","bounce":{"bounceType":"Transient",)"
               R"("bouncedRecipients":[{"emailAddress":"p@example.jp"}]}})"),
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_bounce_bytes(c.report), c.expected) << c.name;
    }
    EXPECT_TRUE(is_bounce_candidate("no-reply@sns.amazonaws.com", "AWS Notification Message", ""));
}

// A huge report with no line ends, an unknown charset and invalid encoded words: read, not fatal.
TEST(BounceParser, HugeAndBrokenReportsGiveWhatTheirTextSays) {
    std::string huge =
        "From: postmaster@mx.jp\nSubject: =?x-unknown?B?!!!?=\n"
        "Content-Type: text/plain; charset=x-no-such-charset\n\n";
    huge += "550 5.1.1 user unknown <big@example.jp>\n";
    huge.append(50u << 20, 'a');
    const auto bounces = parse_bounce_bytes(huge);
    ASSERT_EQ(bounces.size(), 1u);
    EXPECT_EQ(bounces[0].address, "big@example.jp");
}

TEST(BounceParser, CandidatesByContentTypeSenderOrSubject) {
    struct Case {
        const char* from;
        const char* subject;
        const char* content_type;
        bool candidate;
    } cases[] = {
        {"a@b.jp", "hello", "multipart/report; report-type = \"delivery-status\"", false},
        {"a@b.jp", "hello", "multipart/report;\n report-type=Delivery-Status", true},
        {"Mail Delivery Subsystem <x@google.com>", "hi", "text/plain", true},
        {"MAILER-DAEMON@mx.jp", "", "", true},
        {"a@b.jp", "配信不能のお知らせ", "text/plain", true},
        {"a@b.jp", "Re: ご提案の件", "text/plain", false},
        {"postmaster@b.jp", "Re: ご提案の件", "text/plain", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_bounce_candidate(c.from, c.subject, c.content_type), c.candidate)
            << c.from << c.subject;
    }
    EXPECT_TRUE(header_block_is_candidate(
        "Subject: =?UTF-8?B?6YWN5L+h5LiN6IO9?=\r\nFrom: a@b.jp\r\n\r\n"));  // 配信不能
    EXPECT_FALSE(header_block_is_candidate("Subject: =?bogus?Q?=ZZ?=\r\n\r\n"));
}

}  // namespace
}  // namespace kovanta::bounces
