#include "leadgen/net/trust_store.hpp"

#include "platform/environment.hpp"

namespace leadgen {

void set_trust_store(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const auto file = platform::get_env("SSL_CERT_FILE"); file && !file->empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, file->c_str());
    }
    if (const auto dir = platform::get_env("SSL_CERT_DIR"); dir && !dir->empty()) {
        curl_easy_setopt(curl, CURLOPT_CAPATH, dir->c_str());
    }
}

}  // namespace leadgen
