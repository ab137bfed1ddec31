#pragma once
// The sign-in routes of the mail providers: the start (with the launch token) that answers the
// provider's address, and the return page the browser opens without a token, protected by the
// signed state it carries.
#include "app/context/app_context.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_oauth(Router& router, const AppContext& app);

}  // namespace kovanta
