#pragma once
// The wording that tells a delivery report from other mail, and a permanent failure from a
// temporary one. ICU regular expressions: case-insensitive, a word boundary counts letters and
// digits of any script as word characters, "." does not match a line break. Thread-safe.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::bounces {

bool matches_sender(std::string_view from);
bool matches_subject(std::string_view subject);
// The standard wording of a report's own text ("Delivery to the following recipients failed").
bool says_report(std::string_view text);
// The first permanent-failure wording in `text`, if any.
std::optional<std::string> first_permanent_wording(std::string_view text);

// The first wording that blames the sending side (its reputation, authentication, relay or
// address), if any.
std::optional<std::string> first_sender_refusal(std::string_view text);
// A mailbox-unknown code of class 4 (4.1.1) with "user unknown" in a report that gave up: as final
// as a class-5 code, whatever the class says.
bool unknown_user_given_up(std::string_view text);
// "user unknown" and its variants.
bool names_unknown_user(std::string_view text);
// The recipient's mailbox named as unknown, disabled or closed to outside senders, in what is
// left of `text` once its refusals of the sender are taken out ("domain of sender address ...
// does not exist" names no recipient).
bool names_recipient_fault(std::string_view text);
// `text` with every refusal of the sender blanked out (same length, spaces).
std::string without_sender_refusals(std::string_view text);
// A full mailbox or an exceeded quota.
bool names_full_mailbox(std::string_view text);
// A warning that delivery is delayed and goes on, with no word of giving up.
bool says_warning_only(std::string_view text);

// The report's own words: the text before it starts quoting the returned message.
std::string_view before_returned_copy(std::string_view text);

struct StatusCodes {
    std::string first_permanent;  // the first class-5 code ("5.1.1"), or empty
    bool any_permanent = false;
    bool any_temporary = false;
};
StatusCodes status_codes(std::string_view text);

// Every mail address in `text`, in order of appearance.
std::vector<std::string> addresses_in(std::string_view text);

}  // namespace kovanta::bounces
