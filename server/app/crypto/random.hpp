#pragma once
// Cryptographically secure random values (OpenSSL RAND_bytes). Safe from any thread.
#include <cstddef>
#include <string>

namespace kovanta {

// `n` random bytes. Throws std::runtime_error when the system source fails; never falls back to
// a weaker source.
std::string random_bytes(std::size_t n);

// `nbytes` random bytes as URL-safe Base64 without padding: 48 bytes give the 64-character server
// secret, 32 bytes the 43-character access token.
std::string urlsafe_b64_token(std::size_t nbytes);

}  // namespace kovanta
