#pragma once
// Protection of stored secrets (API keys, mail passwords, sign-in tokens) with Fernet tokens under
// the server's key, and their display form.
//
// Everything here is immutable after construction: one SecretBox may be shared by the request
// threads and the worker.
#include <string>
#include <string_view>

#include "app/crypto/fernet.hpp"

namespace kovanta {

// The Fernet key derived from the server secret: SHA-256 over a fixed label and the secret, as
// padded URL-safe Base64 (44 characters). The label never changes: stored secrets depend on it.
std::string derive_encryption_key(std::string_view secret_key);

class SecretBox {
  public:
    // Uses `encryption_key`, or the key derived from `secret_key` when that is empty.
    // Throws SettingsError naming ENCRYPTION_KEY when the key is not a Fernet key.
    SecretBox(std::string_view secret_key, std::string_view encryption_key);

    // A new token (random IV, current time) for every call; empty text stays empty, so an empty
    // stored value keeps meaning "not configured".
    std::string encrypt(std::string_view value) const;

    // The sealed text; empty for empty input and for a token that does not verify under this key
    // (another secret, damaged text). Never throws for bad input; tokens do not expire.
    std::string decrypt(std::string_view value) const;

  private:
    Fernet fernet_;
};

// Display form: "••••••••" and then the last four code points when `value` has at least eight
// code points (UTF-8), else the eight bullets alone.
std::string mask(std::string_view value);

}  // namespace kovanta
