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

const Pattern& sender() {
    static const Pattern p("mailer-daemon|postmaster|mail delivery (sub)?system", kFlags);
    return p;
}
const Pattern& subject() {
    static const Pattern p(
        "undeliver|delivery status|delivery failure|failure notice|returned mail|"
        "mail delivery failed|配信不能|配信できません|配送エラー|送信エラー|宛先不明|エラーメール",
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
// address, or how it used the receiving server. The recipient's address is not at fault.
const Pattern& sender_refusal() {
    static const Pattern p(
        "dmarc (policy|rejection)|dmarcrejection|\\bspf\\b.{0,30}(record|check|validation|setting|"
        "fail|policy)|not allowed to send (mail )?from|\\b5\\.7\\.2[3-7]\\b|"
        "relay(ing)? (access )?(denied|not permitted|prohibited|not allowed)|unable to relay|"
        "sender address rejected|sender (domain|address) (is )?(blocked|not allowed|refused)|"
        "too many recipients|smtp server of your isp|after mail from|client host .{0,40}rejected|"
        "blocked using|spamhaus|spamcop|\\bdnsbl\\b|blacklisted|block ?listed|"
        "(poor|bad|low|sender|ip) reputation|"
        "送信元.{0,12}(拒否|ブロック)|中継.{0,6}(拒否|許可されていません|できません)",
        kFlags);
    return p;
}
// The report says it stopped trying, whatever code it gives.
const Pattern& given_up() {
    static const Pattern p(
        "given up|gave up|giving up|not going to try again|failed permanently|permanent error",
        kFlags);
    return p;
}
// Where a report starts quoting the returned message: its headers may name anything.
const Pattern& returned_copy() {
    static const Pattern p(
        "(?m)^[- ]*(.*copy of the message|original message|returned message|received:|"
        "return-path:|authentication-results:|received-spf:|dkim-signature:|x-[a-z0-9-]+:)",
        kFlags);
    return p;
}
const Pattern& bad_mailbox_code() {
    static const Pattern p("\\b4\\.1\\.1\\b", kFlags);
    return p;
}
const Pattern& unknown_user() {
    static const Pattern p("user unknown|unknown user|no such user", kFlags);
    return p;
}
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

std::optional<std::string> first_permanent_wording(std::string_view text) {
    std::optional<std::string> found;
    permanent().for_each(text, [&](const RegexHit& m) {
        found = m.group(0);
        return false;
    });
    return found;
}

std::optional<std::string> first_sender_refusal(std::string_view text) {
    std::optional<std::string> found;
    sender_refusal().for_each(text, [&](const RegexHit& m) {
        found = m.group(0);
        return false;
    });
    return found;
}

bool names_unknown_user(std::string_view text) { return unknown_user().contains(text); }

bool unknown_user_given_up(std::string_view text) {
    return bad_mailbox_code().contains(text) && names_unknown_user(text) &&
           given_up().contains(text);
}

std::string_view before_returned_copy(std::string_view text) {
    std::optional<std::size_t> at;
    returned_copy().for_each(text, [&](const RegexHit& m) {
        at = m.utf8_start();
        return false;
    });
    if (!at) return text;
    return text.substr(0, *at);
}

StatusCodes status_codes(std::string_view text) {
    StatusCodes codes;
    status_code().for_each(text, [&](const RegexHit& m) {
        const auto cls = m.group(1);
        if (cls == "5") {
            if (!codes.any_permanent) codes.first_permanent = m.group(0);
            codes.any_permanent = true;
        } else if (cls == "4") {
            codes.any_temporary = true;
        }
        return true;
    });
    return codes;
}

std::vector<std::string> addresses_in(std::string_view text) {
    std::vector<std::string> found;
    address().for_each(text, [&](const RegexHit& m) {
        found.push_back(m.group(0));
        return true;
    });
    return found;
}

}  // namespace kovanta::bounces
