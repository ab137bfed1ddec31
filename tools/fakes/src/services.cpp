#include "services.hpp"

#include "brave.hpp"
#include "gemini.hpp"
#include "google_cse.hpp"
#include "google_oauth.hpp"
#include "microsoft.hpp"
#include "nta.hpp"
#include "release.hpp"
#include "serper.hpp"

namespace fakes {

// The real paths of these services do not overlap, so every double is mounted at its real path.
void mount_services(httplib::Server& server, Scenario& scenario) {
    mount_serper(server, scenario);
    mount_brave(server, scenario);
    mount_google_cse(server, scenario);
    mount_gemini(server, scenario);
    mount_nta(server, scenario);
    mount_google_oauth(server, scenario);
    mount_microsoft(server, scenario);
    mount_release(server, scenario);
}

}  // namespace fakes
