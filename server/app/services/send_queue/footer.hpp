#pragma once
// The footer every outreach e-mail carries: who sends it and how to stop further mail (reply
// with 配信停止). It begins with an empty line, so appended after the body and one line feed it
// leaves one empty line before the rule.
#include <string>

#include "app/db/records/account.hpp"

namespace kovanta {

std::string footer(const db::Tenant& tenant);

// The body that is sent: the message body, a line feed, the footer.
std::string body_with_footer(const std::string& body, const db::Tenant& tenant);

}  // namespace kovanta
