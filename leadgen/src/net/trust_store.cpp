#include "leadgen/net/trust_store.hpp"

#include <cstdlib>

namespace leadgen {

void set_trust_store(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, file);
    }
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) {
        curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
    }
}

}  // namespace leadgen
