/*
 * Recognises delivery reports and the reasons they give by searching text with fixed English and
 * Japanese regular expressions. The unnamed namespace holds the compiled patterns, one function
 * each, and the exported functions below run them over the caller's text. Yes-or-no questions use
 * contains, while functions that return text walk the hits with for_each, whose callback returns
 * false to stop and true to go on. Hit positions are byte offsets into the UTF-8 input, so they
 * can be used directly on the string. Nothing is remembered between calls apart from the patterns,
 * so the functions may be called in any order.
 */
#include "app/services/bounces/bounce_patterns.hpp"

#include <optional>
#include <string>

#include "leadgen/text/unicode_regex.hpp"

namespace kovanta::bounces {

namespace {

using Pattern = leadgen::UnicodeRegex;
using leadgen::RegexHit;

// Reports write their wordings in any case.
constexpr uint32_t kFlags = UREGEX_CASE_INSENSITIVE;

// The pattern is a function-local static: it is compiled on the first call, C++ guards that
// initialisation between threads, and later calls reuse it. The other pattern functions work the
// same way. The optional "sub" covers both "Mail Delivery System" and "Mail Delivery Subsystem".
const Pattern& sender() {
    static const Pattern p("mailer-daemon|postmaster|mail delivery (sub)?system", kFlags);
    return p;
}
// Several entries are stems on purpose: "undeliver" covers "Undeliverable" and "Undelivered Mail",
// and "non-?deliver" covers the word with or without a hyphen.
const Pattern& subject() {
    static const Pattern p(
        "undeliver|delivery status|delivery failure|failure notice|returned mail|"
        "mail delivery failed|配信不能|配信できません|配送エラー|送信エラー|宛先不明|エラーメール|"
        "non-?deliver|delivery (has )?failed|returned to sender|配信エラー|不達",
        kFlags);
    return p;
}
const Pattern& permanent() {
    static const Pattern p(
        "user unknown|no such user|unknown user|mailbox unavailable|mailbox not found|"
        "does not exist|address rejected|recipient address rejected|invalid recipient|"
        "account (has been )?disabled|\\b550\\b|\\b5\\.1\\.[0-9]\\b|"
        "宛先.{0,6}(不明|存在しません)|ユーザー?が(存在しません|見つかりません)|"
        // Wordings real reports use that the list above misses.
        "recipient name is not recognized|account is disabled|failed permanently|"
        "ディレクトリのリストにありません",
        kFlags);
    return p;
}
// The refusal names the sending side: its authentication, its server, its reputation, its
// address, its content, or how it used the receiving server. The recipient's address is not at
// fault. Phrases run to the end of what they say about the sender, so that blanking them leaves
// no "does not exist" behind.
const Pattern& sender_refusal() {
    // The lookbehind before "listed" protects recipient wording. In "User Neko is not listed in
    // the Domino directory" a plain "listed in" would count as a block list and be blanked, and
    // recipient_fault would no longer find its phrase. Any alternative added here also removes
    // text from what names_recipient_fault sees, so check new ones against the recipient list.
    static const Pattern p(
        "dmarc (policy|rejection)|dmarcrejection|\\bspf\\b.{0,30}(record|check|validation|setting|"
        "fail|policy)|\\bdkim\\b.{0,20}(fail|invalid)|not allowed to send (mail )?from|"
        "\\b5\\.7\\.2[3-7]\\b|"
        "relay(ing)? (access )?(denied|not permitted|prohibited|not allowed|refused)|"
        "relaying is not (allowed|permitted)|(unable|not allowed|not permitted) to relay|"
        "we do not relay|allowed rcpthosts|authentication (is )?required|must (be )?authenticated?|"
        "not authenticated|(helo|ehlo)\\b.{0,30}(rejected|invalid|denied|required)|"
        "reverse (dns|lookup)|\\bptr\\b|\\brdns\\b|local policy|administrative prohibition|"
        "sender is unauthenticated|unauthenticated sender|"
        // What follows a refusal of the sender's address on its line is about that address.
        "domain of sender address[^\\n]*|"
        "sender (address|domain)[^\\n]{0,100}?(does not exist|not found|unknown|rejected|"
        "denied|blocked|refused|not allowed|invalid|does not resolve|must resolve)[^\\n]*|"
        "sender verify failed|sender (denied|rejected|blocked|refused)|"
        "too many recipients|smtp server of your isp|after mail from|after initial connection|"
        "client host .{0,40}rejected|blocked using|spamhaus|spamcop|barracuda|\\bsorbs\\b|"
        "\\bdnsbl\\b|\\brbl\\b|black ?listed|blacklist|block ?list|blocklist|deny ?list|"
        "(?<!not )listed (at|in|on|by)|not accepting messages from|traffic not accepted|"
        "banned sending ip|\\bip (address )?.{0,40}(blocked|banned|refused|rejected|not allowed)|"
        "(poor|bad|low|sender|ip) reputation|\\bspam\\b|unsolicited (mail|e-?mail|message)|"
        "junk mail|content (rejected|restrictions|filter)|rejected for policy reasons|"
        "policy reasons|\\bvirus\\b|malware|"
        "送信元.{0,20}(拒否|ブロック|登録)|送信者.{0,12}(拒否|ブロック|認証|存在しません|不正)|"
        "迷惑メール|スパム|ブラックリスト|ブロックリスト|"
        "中継.{0,6}(拒否|許可されていません|できません)|認証(が必要|されていな|に失敗)|"
        "(IP|ＩＰ)アドレス.{0,30}(拒否|ブロック|登録|制限)",
        kFlags);
    return p;
}
// The text names this recipient's mailbox as unknown, closed, or refusing every sender from
// outside. Domain-level failures are left to the status code.
const Pattern& recipient_fault() {
    // Searched only after the sender refusals have been blanked, so broad phrases such as "address
    // ... does not exist" can stand here. Gaps are bounded and stay on one line: up to 60
    // characters in the English "does not exist" entry, up to six in the Japanese ones.
    // 宛先のメールアドレスは存在しません has nine characters after 宛先, too many for that entry, and matches through
    // アドレス instead.
    static const Pattern p(
        "user unknown|unknown user|no such (user|mailbox|recipient|address|account|person)|"
        "no mailbox here|mailbox (not found|unknown|is unknown)|"
        "unknown (mailbox|recipient|address|local.?part)|addressee unknown|"
        "recipient (not found|unknown|is not valid)|recipients? address(es)? rejected|"
        "(address|mailbox|recipient) unknown|bad destination mailbox|"
        "(user|mailbox|recipient|account|address)( that you tried to reach| you tried to reach)?"
        "[^\\n]{0,60}?(does not|doesn't|did not) exist|"
        "invalid (recipient|mailbox|address|user)|(address|user|account|recipient) not found|"
        "couldn't be found|wasn't found at|recip(ient)?notfound|recipient name is not recognized|"
        "not our customer|user not local|unrouteable address|doesn't have an? [^\\n]{0,30}account|"
        "not listed in (the )?(domino )?directory|"
        "account (has been |is )?(disabled|deactivated|closed|suspended|terminated|expired|"
        "inactive)|mailbox (has been |is )?(disabled|inactive|deactivated)|"
        // The address takes mail from certain senders only: mailing it again cannot succeed.
        "resolver\\.rst\\.|delivery to this address is restricted|"
        "ディレクトリのリストにありません|宛先.{0,6}(不明|存在しません)|"
        "ユーザー?が(存在しません|見つかりません|いません)|"
        "(アドレス|ユーザー?|アカウント|メールボックス|受信者)[はがの]?.{0,6}"
        "(存在しません|存在しない|見つかりません|無効|利用停止|停止されて|廃止|登録されていません|"
        "使われて(い|お)りません|使用されていません)|"
        "存在しない(メール)?アドレス",
        kFlags);
    return p;
}
// A mailbox that is full: the address is good and will take mail again.
const Pattern& full_mailbox() {
    // The lookbehind leaves out "sending quota exceeded", which is a limit on the sender and says
    // nothing about a full mailbox. "Mailbox quota exceeded" still matches.
    static const Pattern p(
        "over ?quota|(?<!sending )quota (exceeded|full)|exceed(s|ed)? (the |its |their "
        ")?(storage|quota|"
        "mailbox)|(mailbox|inbox|mail ?box) (is )?(full|over)|out of storage|mailbox size|"
        "insufficient (system )?storage|storage (quota|allocation|space)|disk quota|"
        "message count exceeded|too many messages in|quotaexceeded|mailbox (size )?(has )?exceeded|"
        "exceeded (the |its )?(mailbox|storage|quota)|(mail ?folder) (is )?full|"
        "容量.{0,4}(超過|オーバー|不足|が(いっぱい|一杯|上限)|を超え|制限)|"
        "(メールボックス|メールBOX|受信箱).{0,4}(いっぱい|一杯|満杯|満タン)",
        kFlags);
    return p;
}
// A notice that the report is only a warning and delivery goes on.
const Pattern& warning_only() {
    // Matching here is not enough to call a report a warning: says_warning_only also requires that
    // given_up finds nothing.
    static const Pattern p(
        "warning only|do not need to resend|will be retried|will retry|still being retried|"
        "will continue (to try|trying)|not yet been delivered|delivery (has been |is )?delayed|"
        "delayed mail|hasn't been delivered yet|will continue to be attempted|"
        "再送(する)?必要はありません|配送が遅延|遅延しています|引き続き.{0,6}試み|配送を継続|"
        "再試行します",
        kFlags);
    return p;
}
// The standard wording of a delivery report's own text.
const Pattern& report_wording() {
    // The escaped parentheses match the literal text "address(es) failed", next to the plain
    // singular and plural.
    static const Pattern p(
        "no such user here|delivery to the following recipients? (has )?failed|"
        "undelivered mail returned to sender|(could not|couldn't|cannot|can't) be delivered|"
        "(wasn't|was not|has not been) delivered to|delivery has failed|"
        "permanent fatal errors|the following address(\\(es\\)|es)? failed|"
        "delivery status notification|mail delivery (sub)?system|mailer-daemon|returned mail|"
        "undeliverable|failure notice|wasn't able to deliver|unable to deliver|"
        "did not reach (some or all of )?the intended recipients|cannot be reached|"
        "delivery (has been |is )?delayed|"
        // Japanese reports say so in set phrases; a person writing back uses the bare nouns
        // (宛先不明, 配信エラー) as well.
        "自動的に(送信|生成|返信|作成)|以下の(宛先|アドレス).{0,12}(配信|配送|送信)"
        "できませんでした",
        kFlags);
    return p;
}

// The report says it stopped trying, whatever code it gives.
const Pattern& given_up() {
    // Used in opposite ways: a hit overrules the delay wording in says_warning_only, but is
    // required in unknown_user_given_up.
    static const Pattern p(
        "given up|gave up|giving up|not going to try again|failed permanently|permanent error|"
        "permanent fatal",
        kFlags);
    return p;
}
// Where a report starts quoting the returned message: its headers may name anything.
const Pattern& returned_copy() {
    // (?m) lets ^ match at the start of each line, so a header name in the middle of a sentence
    // does not count. Leading dashes and spaces are skipped, as in "----- Original message -----".
    // Because the match begins at the line start, the whole introducing line falls on the quoted
    // side of the cut.
    static const Pattern p(
        "(?m)^[- ]*(.*copy of the message|original message|returned message|received:|"
        "return-path:|authentication-results:|received-spf:|dkim-signature:|x-[a-z0-9-]+:)",
        kFlags);
    return p;
}
// The closing word boundary keeps 4.1.10 from being read as 4.1.1.
const Pattern& bad_mailbox_code() {
    static const Pattern p("\\b4\\.1\\.1\\b", kFlags);
    return p;
}
const Pattern& unknown_user() {
    static const Pattern p("user unknown|unknown user|no such user", kFlags);
    return p;
}
// Group 1 is the class, which status_codes compares as text. Reply codes such as 550 have no dots
// and are passed over, so "550 5.1.10" yields only 5.1.10.
const Pattern& status_code() {
    static const Pattern p("\\b([245])\\.(\\d{1,3})\\.(\\d{1,3})\\b", kFlags);
    return p;
}
const Pattern& address() {
    static const Pattern p("[A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}", kFlags);
    return p;
}

}  // namespace

bool matches_sender(std::string_view from) { return sender().contains(from); }
bool matches_subject(std::string_view text) { return subject().contains(text); }
bool says_report(std::string_view text) { return report_wording().contains(text); }

// The first hit is the leftmost in the text, not the earliest in the pattern: "550 User unknown"
// gives "550".
std::optional<std::string> first_permanent_wording(std::string_view text) {
    std::optional<std::string> found;
    permanent().for_each(text, [&](const RegexHit& m) {
        found = m.group(0);
        // Stops the scan, so later hits cannot overwrite the first.
        return false;
    });
    return found;
}

// Returns the matched phrase, which for entries ending in [^\n]* runs to the end of the line.
std::optional<std::string> first_sender_refusal(std::string_view text) {
    std::optional<std::string> found;
    sender_refusal().for_each(text, [&](const RegexHit& m) {
        found = m.group(0);
        return false;
    });
    return found;
}

bool names_unknown_user(std::string_view text) { return unknown_user().contains(text); }

std::string without_sender_refusals(std::string_view text) {
    std::string rest(text);
    sender_refusal().for_each(text, [&](const RegexHit& m) {
        const auto at = m.utf8_start();
        const auto length = m.group(0).size();
        // A hit that would reach past the end is skipped: replace would throw for a start beyond
        // the end, or lengthen the string when fewer bytes remain than spaces are written.
        if (at + length <= rest.size()) rest.replace(at, length, length, ' ');
        return true;
    });
    return rest;
}

// The blanked copy is a temporary that lives until contains has returned, so the search never
// reads a freed buffer.
bool names_recipient_fault(std::string_view text) {
    return recipient_fault().contains(without_sender_refusals(text));
}

bool names_full_mailbox(std::string_view text) { return full_mailbox().contains(text); }

// A report that says "will be retried" and also "giving up" is not a warning.
bool says_warning_only(std::string_view text) {
    return warning_only().contains(text) && !given_up().contains(text);
}

// The three signs may stand anywhere in the text and in any order. Code 4.1.1 alone is not enough,
// since class 4 normally means a temporary failure.
bool unknown_user_given_up(std::string_view text) {
    return bad_mailbox_code().contains(text) && names_unknown_user(text) &&
           given_up().contains(text);
}

// The result is a view into the caller's buffer and must not outlive it. Text without a quoted
// part comes back whole, and text that opens with a header such as "Received:" gives an empty
// view.
std::string_view before_returned_copy(std::string_view text) {
    std::optional<std::size_t> at;
    returned_copy().for_each(text, [&](const RegexHit& m) {
        at = m.utf8_start();
        return false;
    });
    if (!at) return text;
    return text.substr(0, *at);
}

// Walks all codes, so one report can set both flags: "4.4.1, 5.1.1, 5.2.1" gives any_temporary,
// any_permanent and first_permanent "5.1.1". Class 2 codes match the pattern but change nothing.
StatusCodes status_codes(std::string_view text) {
    StatusCodes codes;
    status_code().for_each(text, [&](const RegexHit& m) {
        const auto cls = m.group(1);
        if (cls == "5") {
            // Must run before the flag is set, because the flag tells whether a class 5 code was
            // already seen.
            if (!codes.any_permanent) codes.first_permanent = m.group(0);
            codes.any_permanent = true;
        } else if (cls == "4") {
            codes.any_temporary = true;
        }
        return true;
    });
    return codes;
}

// Repeated addresses are kept as often as they occur, so callers that need distinct ones must
// filter them.
std::vector<std::string> addresses_in(std::string_view text) {
    std::vector<std::string> found;
    address().for_each(text, [&](const RegexHit& m) {
        found.push_back(m.group(0));
        return true;
    });
    return found;
}

}  // namespace kovanta::bounces
