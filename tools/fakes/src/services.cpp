#include "services.hpp"

#include "serper.hpp"

namespace fakes {

// The real paths of these services do not overlap, so every double is mounted at its real path.
void mount_services(httplib::Server& server, Scenario& scenario) {
    mount_serper(server, scenario);
}

}  // namespace fakes
