#pragma once
// Checks of the mail accounts (smtp) and the sign-ins (gmail, m365): a real login, and for an
// account with a separate bounce mailbox an IMAP login as well. Failures name the error kind
// only, never the server's own text, which may quote what it was given.
#include <string>

#include "app/services/credentials/connection_check.hpp"

namespace kovanta {

// Until the sign-ins can be tried, their check says so rather than reporting them as working.
inline constexpr const char* kMailTestUnavailable =
    "このサービスの接続テストはまだ利用できません（メール送信機能の追加後に対応します）";

ConnectionResult test_mail_connection(const std::string& key, const std::string& value);

}  // namespace kovanta
