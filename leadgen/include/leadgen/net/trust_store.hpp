#pragma once
// The one trust rule of every TLS connection the programs make (HTTPS, SMTP, IMAP): certificates
// and host names are always verified against the platform's store, and the standard SSL_CERT_FILE
// and SSL_CERT_DIR variables, read at each call, replace it (how tests trust their own CA).
#include <curl/curl.h>

namespace leadgen {

void set_trust_store(CURL* curl);

}  // namespace leadgen
