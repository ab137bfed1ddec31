#include "app/services/credentials/mail_connection_check.hpp"

namespace kovanta {

ConnectionResult test_mail_connection(const std::string&, const std::string&) {
    return {false, kMailTestUnavailable};
}

}  // namespace kovanta
