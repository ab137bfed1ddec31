/*
 * Makes a random token as hexadecimal text, throwing when libsodium cannot be set up.
 */
#include "app/launch_token.hpp"

#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace shell {

std::string make_launch_token() {
    // A repeated call returns 1, so only a negative result means failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    std::string token;
    for (int group = 0; group < 4; ++group) {
        std::uint64_t value = 0;
        randombytes_buf(&value, sizeof value);
        // Sixteen digits plus the terminating null.
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
        token += digits;
    }
    return token;
}

}  // namespace shell
