#pragma once
// Checks of the mail accounts (smtp) and the sign-ins (gmail, m365). Until mail delivery is
// built these answer a failure saying so: a stored account is never reported as working
// without having been tried. Replace the body of this one function when the mail layer lands.
#include <string>

#include "app/services/credentials/connection_check.hpp"

namespace kovanta {

inline constexpr const char* kMailTestUnavailable =
    "このサービスの接続テストはまだ利用できません（メール送信機能の追加後に対応します）";

ConnectionResult test_mail_connection(const std::string& key, const std::string& value);

}  // namespace kovanta
