#pragma once
// The mail endpoints of the settings screen: the bounce check run at once, and the mailbox
// round-trip test (send, then look for it); the user's decision on a reply held for confirmation.
#include "app/context/app_context.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_mail(Router& router, const AppContext& app);

}  // namespace kovanta
