#pragma once
// Reading a delivery report: which addresses failed for good, and whether the refusal was about
// the recipient or about the sender (bounce_verdict.hpp says how status codes and wording are
// weighed). Per-recipient status blocks are believed first, also when pasted into a report whose
// MIME broke; a recipient with a block of its own (a delayed one) is never bounced by the text
// rules. A message that is no report by its sender, content type, status part, standard wording or
// subject (unless that is a "Re:") gives nothing. Broken MIME, unknown character sets and
// invalid encoded words give fewer bounces, never an error. Thread-safe.
#include <string>
#include <string_view>
#include <vector>

typedef struct _GMimeMessage GMimeMessage;

namespace kovanta::bounces {

inline constexpr const char* kDefaultReason = "宛先に届きませんでした";

struct Bounce {
    std::string address;  // lower case
    std::string status;   // "5.1.1", or empty
    std::string reason;   // at most 200 characters
    // The refusal was about the sender (its server, domain or address), not about this recipient:
    // the address stays mailable and the failure counts against the sending account.
    bool sender_side = false;
    bool operator==(const Bounce&) const = default;
};

std::vector<Bounce> parse_bounce(GMimeMessage* message);
// The same for a message's bytes (parsed with GMime first).
std::vector<Bounce> parse_bounce_bytes(std::string_view bytes);

// From, Subject and Content-Type (decoded) of a message that may be a report.
bool is_bounce_candidate(std::string_view from, std::string_view subject,
                         std::string_view content_type);

}  // namespace kovanta::bounces
