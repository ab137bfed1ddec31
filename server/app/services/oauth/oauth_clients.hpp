#pragma once
// Whether the OAuth client of a mail provider is configured (read from the environment at use).
#include <string_view>

namespace kovanta {

// True for "gmail" when GOOGLE_OAUTH_CLIENT_ID and GOOGLE_OAUTH_CLIENT_SECRET are both set and not
// empty, for "m365" likewise with MS_OAUTH_CLIENT_ID and MS_OAUTH_CLIENT_SECRET; false otherwise.
bool oauth_client_available(std::string_view key);

}  // namespace kovanta
