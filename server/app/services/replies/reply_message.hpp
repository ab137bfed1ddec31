#pragma once
// One message of the inbox read as a possible reply: who sent it, which mails it answers, whether
// a machine wrote it, and its text. Works on a header block alone (text then empty). Any bytes
// parse; what is missing stays empty. Thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::replies {

struct ReplyMessage {
    std::string from;     // the sender's address, lower case
    std::string subject;  // encoded words decoded
    std::string message_id;
    std::vector<std::string> answers;  // In-Reply-To, then References, without angle brackets
    bool automatic = false;            // an auto-reply, a report or a list mail: not a person
    std::string text;  // the plain-text body, else the HTML body as text; quoted original kept
};

// The header fields worth fetching before deciding to read the whole message.
inline constexpr const char* kReplyHeaderFields =
    "FROM SUBJECT MESSAGE-ID IN-REPLY-TO REFERENCES CONTENT-TYPE AUTO-SUBMITTED PRECEDENCE "
    "X-AUTOREPLY X-AUTORESPOND RETURN-PATH LIST-ID";

ReplyMessage read_reply(std::string_view bytes);

}  // namespace kovanta::replies
