#pragma once
// The failure of a mail operation (SMTP, IMAP, the account object). `kind` names what went wrong
// in a word the user can look up ("AuthenticationError", "TimeoutError", ...); what() adds the
// detail. Neither ever holds a password: messages are built from libcurl's error text and the
// server's reply code, never from the account.
#include <stdexcept>
#include <string>

namespace kovanta::mail {

class MailError : public std::runtime_error {
  public:
    MailError(std::string kind, const std::string& message)
        : std::runtime_error(message), kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }

  private:
    std::string kind_;
};

// True when the failure concerns one message of a mailbox alone (the server refused that fetch,
// or its answer was larger than a reader takes): the conversation can go on with the next one.
// Anything else (connection lost, time-out, the process stopping) ends the conversation.
bool concerns_one_message(const MailError& error);

// "Kind: message", the message cut to its first 200 characters: how a failure is stored on a
// message or in a check state.
std::string describe_failure(const std::string& kind, const std::string& message);
std::string describe_failure(const std::exception& error);

}  // namespace kovanta::mail
