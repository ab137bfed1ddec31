/*
 * Turns a failure's status code and the receiver's words into a verdict on who is at fault.
 * status_code_of and telling_code_in parse codes out of text, and fault_of weighs a code against
 * the wording tests of the bounce patterns. The order of the tests in fault_of is the rule itself:
 * the first one that applies decides.
 */
#include "app/services/bounces/bounce_verdict.hpp"

#include <charconv>

#include "app/services/bounces/bounce_patterns.hpp"
#include "leadgen/text/unicode_regex.hpp"

namespace kovanta::bounces {

namespace {

const leadgen::UnicodeRegex& code_pattern() {
    static const leadgen::UnicodeRegex p("\\b([245])\\.(\\d{1,3})\\.(\\d{1,3})\\b");
    return p;
}

// The pattern passes at most three digits, so the value cannot overflow an int.
int number(const std::string& digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

StatusCode code_from(const leadgen::RegexHit& hit) {
    return {number(hit.group(1)), number(hit.group(2)), number(hit.group(3)), hit.group(0)};
}

// Policy refusals and the sender's own address (X.1.7 bad sender syntax, X.1.8 bad sender
// system).
bool code_blames_sender(const StatusCode& code) {
    return code.subject == 7 || (code.subject == 1 && (code.detail == 7 || code.detail == 8));
}

// Either sign is enough, so "5.0.0" with "mailbox is full" counts as full although the code is
// undefined.
bool full_mailbox(const std::optional<StatusCode>& code, std::string_view words) {
    return (code && code->subject == 2 && code->detail == 2) || names_full_mailbox(words);
}

}  // namespace

std::optional<StatusCode> status_code_of(std::string_view text) {
    const auto word = text.substr(0, text.find_first_of(" \t;("));
    std::optional<StatusCode> found;
    code_pattern().for_each(word, [&](const leadgen::RegexHit& hit) {
        // The code must fill the whole first word: "5.1.10 (x)" is read, "smtp; 550 5.1.1" is not,
        // since its first word is "smtp".
        if (hit.utf8_start() == 0 && hit.group(0).size() == word.size()) found = code_from(hit);
        return false;
    });
    return found;
}

std::optional<StatusCode> telling_code_in(std::string_view text, int klass) {
    std::optional<StatusCode> first;
    std::optional<StatusCode> telling;
    code_pattern().for_each(text, [&](const leadgen::RegexHit& hit) {
        auto code = code_from(hit);
        if (code.cls != klass) return true;
        // Kept as the fallback when only X.0.0 codes of this class turn up.
        if (!first) first = code;
        if (code.subject != 0 || code.detail != 0) {
            telling = std::move(code);
            return false;
        }
        return true;
    });
    return telling ? telling : first;
}

Fault fault_of(const std::optional<StatusCode>& code, std::string_view words) {
    if (code && code->cls != 5) return Fault::kNone;
    // Must come before the switch, where 5.0.0 would blame the recipient even for a full mailbox.
    if (full_mailbox(code, words)) return Fault::kNone;
    // Tested before the sender, so 5.7.1 with "user unknown" blames the recipient despite the
    // policy code.
    if (names_recipient_fault(words)) return Fault::kRecipient;
    if (first_sender_refusal(words) || (code && code_blames_sender(*code))) return Fault::kSender;
    // Without a code, a bare "550" in the words is enough to blame the recipient.
    if (!code) return first_permanent_wording(words) ? Fault::kRecipient : Fault::kNone;
    switch (code->subject) {
        case 0:  // undefined: the report says permanent and gives no other reason
        case 1:  // addressing
            return Fault::kRecipient;
        case 2:  // mailbox: only a disabled one is final
            return code->detail == 1 ? Fault::kRecipient : Fault::kNone;
        default:  // system, routing, protocol, content
            return Fault::kNone;
    }
}

}  // namespace kovanta::bounces
