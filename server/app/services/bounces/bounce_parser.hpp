#pragma once
// Reading a delivery report: which addresses failed permanently, with what status and why.
// Delivery-status parts are believed first; only a report without a qualifying block is read as
// text, and then only permanent wording without temporary-only codes counts. Broken MIME, unknown
// character sets and invalid encoded words give fewer bounces, never an error. Thread-safe.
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
