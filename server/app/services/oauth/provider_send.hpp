#pragma once
// Sending one plain-text e-mail through the provider's API with a fresh access token: Gmail
// gets the same MIME message SMTP delivery writes (without Reply-To), as URL-safe Base64 in
// `raw`; Graph gets the subject, the text body and the one recipient, sent from the signed-in
// mailbox and kept in its sent items. Blocks for up to 30 seconds after the last byte moved;
// call with no transaction open.
//
// A status of 400 or more throws OAuthError "送信に失敗しました（HTTP n）: " and the start of the
// answer; no answer throws mail::MailError "ConnectionError".
#include <string>

#include "app/services/oauth/provider.hpp"

namespace kovanta::oauth {

struct OutgoingMail {
    std::string from_address;  // the signed-in address (Gmail's From)
    std::string from_name;     // Gmail's From display name; Graph has no place for it
    std::string to;
    std::string subject;
    std::string body;
    // Gmail's Message-ID (empty: a new one). Graph's JSON send takes no Message-ID, so mail sent
    // there can be traced only by its recipient's address.
    std::string message_id = {};
};

void send(const Provider& provider, const std::string& access_token, const OutgoingMail& mail);

}  // namespace kovanta::oauth
