/*
 * Sorts mail failures by whether the conversation can go on, and renders an exception as one short
 * text.
 */
#include "app/services/mail/mail_error.hpp"

#include "leadgen/text/utf8.hpp"

namespace kovanta::mail {

bool concerns_one_message(const MailError& error) {
    return error.kind() == "CommandRefusedError" || error.kind() == "TooLargeError";
}

std::string describe_failure(const std::string& kind, const std::string& message) {
    return kind + ": " + leadgen::utf8_prefix(message, 200);
}

std::string describe_failure(const std::exception& error) {
    // A MailError caught as a plain std::exception keeps its own kind here; other exceptions get
    // "Error".
    if (const auto* mail = dynamic_cast<const MailError*>(&error)) {
        return describe_failure(mail->kind(), mail->what());
    }
    return describe_failure("Error", error.what());
}

}  // namespace kovanta::mail
