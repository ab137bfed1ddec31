#include "services.hpp"

namespace fakes {

void mount_services(httplib::Server& server, Scenario& scenario) {
    (void)server;
    (void)scenario;
}

}  // namespace fakes
