/*
 * Draws random bytes from OpenSSL and turns them into text tokens; a refused or failed request
 * throws, so callers never receive an unfilled buffer.
 */
#include "app/crypto/random.hpp"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

#include "app/crypto/base64.hpp"

namespace kovanta {

std::string random_bytes(std::size_t n) {
    // RAND_bytes counts in int, so this limit keeps the cast below from changing the value.
    if (n > INT_MAX) throw std::length_error("random_bytes: too many bytes requested");
    std::string out(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("random_bytes: the secure random source failed");
    return out;
}

std::string urlsafe_b64_token(std::size_t nbytes) {
    return urlsafe_b64encode_nopad(random_bytes(nbytes));
}

}  // namespace kovanta
