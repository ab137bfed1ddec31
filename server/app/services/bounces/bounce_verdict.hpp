#pragma once
// Whose fault a permanent refusal is, read from the enhanced status code's class and subject
// (RFC 3463) first and from the receiver's words where the code leaves it open:
// - a full mailbox (X.2.2, quota wording) is nobody's lasting fault;
// - a text that names the recipient as unknown, disabled or closed to us blames the recipient,
//   whatever the code;
// - policy refusals (X.7.x, X.1.7, X.1.8) and wording about the sender's address, server, relay,
//   authentication, reputation or content blame the sender;
// - addressing (X.1.x), a disabled mailbox (X.2.1) and an undefined permanent failure (X.0.x)
//   blame the recipient; the other subjects (system, routing, protocol, content) nobody.
// Thread-safe.
#include <optional>
#include <string>
#include <string_view>

namespace kovanta::bounces {

struct StatusCode {
    int cls = 0;
    int subject = 0;
    int detail = 0;
    std::string text;  // "5.1.1"
};

// `text` when it is an enhanced status code ("5.1.1", "4.2.2 (x)" reads its first word).
std::optional<StatusCode> status_code_of(std::string_view text);
// The first enhanced status code of `klass` in `text` that says more than "other" (X.0.0), else
// the first of that class at all.
std::optional<StatusCode> telling_code_in(std::string_view text, int klass);

enum class Fault { kNone, kRecipient, kSender };

// `code` is the failure's status code (any class other than 5 is no lasting fault); without one
// only permanent wording in `words` counts.
Fault fault_of(const std::optional<StatusCode>& code, std::string_view words);

}  // namespace kovanta::bounces
