#pragma once
// Checks of the mail accounts (smtp) and the sign-ins (gmail, m365): a real login, and for an
// account with a separate bounce mailbox an IMAP login as well; for a sign-in, a fresh access
// token from the provider. Failures name the error kind
// only, never the server's own text, which may quote what it was given.
#include <string>

#include "app/services/credentials/connection_check.hpp"

namespace kovanta {

ConnectionResult test_mail_connection(const std::string& key, const std::string& value);

}  // namespace kovanta
