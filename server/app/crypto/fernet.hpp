#pragma once
// Fernet tokens: version 0x80, 8-byte big-endian time stamp, 16-byte IV, AES-128-CBC ciphertext
// with PKCS#7 padding, and an HMAC-SHA256 tag over all of it; the whole token in URL-safe Base64
// with padding. The key is 32 bytes in URL-safe Base64 (44 characters): the first half signs,
// the second half encrypts.
//
// A Fernet holds only its key and is immutable: one instance may be used from many threads.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovanta {

class Fernet {
  public:
    using Iv = std::array<std::uint8_t, 16>;

    // Throws std::invalid_argument when `key` is not a Fernet key (see is_valid_key).
    explicit Fernet(std::string_view key);

    // True for exactly 44 characters of padded URL-safe Base64 that decode to 32 bytes.
    static bool is_valid_key(std::string_view key);

    // Seals with a fresh random IV and the current time.
    std::string encrypt(std::string_view plaintext) const;
    // Deterministic form for test vectors: the given IV and Unix time in seconds.
    std::string encrypt(std::string_view plaintext, const Iv& iv, std::int64_t unix_seconds) const;

    // The sealed bytes, or nothing when the token is malformed, was not made with this key or was
    // tampered with. No time check: tokens do not expire.
    std::optional<std::string> decrypt(std::string_view token) const;
    // As above, and with `ttl_seconds` > 0 also nothing when the token is older than the ttl at
    // `now_unix_seconds` or stamped more than a minute after it. A ttl <= 0 skips the time check.
    std::optional<std::string> decrypt(std::string_view token, std::int64_t ttl_seconds,
                                       std::int64_t now_unix_seconds) const;

  private:
    std::optional<std::string> open(std::string_view token, std::optional<std::int64_t> ttl_seconds,
                                    std::int64_t now_unix_seconds) const;

    std::array<std::uint8_t, 16> signing_key_{};
    std::array<std::uint8_t, 16> encryption_key_{};
};

}  // namespace kovanta
