/*
 * Reports a mail provider as available once its client id and secret are both present in the
 * environment; an unset variable counts as empty.
 */
#include "app/services/oauth/oauth_clients.hpp"

#include "platform/environment.hpp"

namespace kovanta {

namespace {
bool set(const char* name) { return !platform::get_env(name).value_or("").empty(); }
}  // namespace

bool oauth_client_available(std::string_view key) {
    if (key == "gmail") return set("GOOGLE_OAUTH_CLIENT_ID") && set("GOOGLE_OAUTH_CLIENT_SECRET");
    if (key == "m365") return set("MS_OAUTH_CLIENT_ID") && set("MS_OAUTH_CLIENT_SECRET");
    return false;
}

}  // namespace kovanta
