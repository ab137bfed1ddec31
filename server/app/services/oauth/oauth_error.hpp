#pragma once
// The failure of a token or API exchange with a mail provider. Its message is shown to the user
// as it stands (on the sign-in result page, on a failed message, in a connection test); it never
// holds a client secret or a token. A failure to reach the provider at all is a MailError of kind
// "ConnectionError" instead, so that it is not mistaken for the provider's refusal.
#include "app/services/mail/mail_error.hpp"

namespace kovanta::oauth {

class OAuthError : public mail::MailError {
  public:
    explicit OAuthError(const std::string& message) : MailError("OAuthError", message) {}
};

}  // namespace kovanta::oauth
