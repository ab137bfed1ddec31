/*
 * Runs GMime's initialisation once, whichever thread asks first; the others wait for it.
 */
#include "app/services/mail/gmime_library.hpp"

#include <gmime/gmime.h>

#include <mutex>

namespace kovanta::mail {

void ensure_gmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace kovanta::mail
