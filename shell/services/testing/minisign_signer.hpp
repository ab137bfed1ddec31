#pragma once
// Test support: a throw-away minisign key pair that signs as the minisign tool does, so tests
// need neither the tool nor a deployment's key. Never use outside tests.
#include <array>
#include <string>
#include <string_view>

#include "services/updates/update_settings.hpp"

namespace shell::testing {

class MinisignSigner {
  public:
    MinisignSigner();  // a fresh key pair with a random key id

    // Base64 of the public key file (comment line and key line), as the program is configured.
    std::string public_key() const;

    // Base64 of the signature file for `data`: "ED" (over BLAKE2b-512 of the data) when
    // `prehashed`, else the legacy "Ed" (over the data).
    std::string sign(
        std::string_view data, bool prehashed = true,
        std::string_view trusted_comment = "timestamp:1767225600\tfile:update.tar.gz") const;

  private:
    std::array<unsigned char, 8> key_id_{};
    std::array<unsigned char, 32> public_key_{};
    std::array<unsigned char, 64> secret_key_{};
};

// The trusted comment a release is signed with: "kovanta <os> <arch> <version>", this build's
// platform unless named.
std::string release_comment(std::string_view version, std::string_view os = release_os(),
                            std::string_view arch = release_arch());

// Base64 (original alphabet, padded) of any bytes, and back (empty for text that is not Base64).
std::string to_base64(std::string_view bytes);
std::string from_base64(std::string_view text);

}  // namespace shell::testing
