#pragma once
// The one shape of e-mail this system writes: From (the name encoded when it is not ASCII), To,
// Reply-To when given, Subject, a Message-ID (the given one, else a new one at the local host
// name), Date (now, local time with its offset), and one plain-text UTF-8 part whose transfer
// encoding GMime picks. No List-Unsubscribe, no other header.
// Lines end in CR LF, ready for SMTP. Thread-safe.
#include <string>

namespace kovanta::mail {

struct PlainMessage {
    std::string from_name;  // empty: the address alone
    std::string from_address;
    std::string to;
    std::string reply_to;  // empty: no Reply-To header
    std::string subject;
    std::string body;
    // Without angle brackets, as new_message_id() gives it; empty: a new one for this mail.
    std::string message_id = {};
};

std::string build_plain_message(const PlainMessage& message);

// A new Message-ID at the local host name, without angle brackets. Stored before a send so that
// replies (In-Reply-To, References) can be traced to the mail they answer.
std::string new_message_id();

// The host name that Message-IDs and the SMTP greeting use.
std::string local_host_name();

}  // namespace kovanta::mail
