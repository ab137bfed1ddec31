/*
 * Turns the server secret or an explicit key into one Fernet key, seals and opens stored values
 * with it, and builds the masked form for display. The key is chosen and checked once, while a
 * SecretBox is constructed, so encrypt and decrypt never meet a malformed key. Empty text bypasses
 * Fernet in both directions.
 */
#include "app/crypto/secrets.hpp"

#include <openssl/evp.h>

#include <stdexcept>

#include "app/crypto/base64.hpp"
#include "app/errors/settings_error.hpp"

namespace kovanta {

namespace {

// Part of every derived key: changing it makes all stored secrets unreadable.
constexpr std::string_view kKeyLabel = "kvt:";
constexpr std::string_view kBullets = "••••••••";
constexpr size_t kMaskMinCodePoints = 8;
constexpr size_t kMaskTailCodePoints = 4;

Fernet fernet_for(std::string_view secret_key, std::string_view encryption_key) {
    const std::string key =
        encryption_key.empty() ? derive_encryption_key(secret_key) : std::string(encryption_key);
    if (!Fernet::is_valid_key(key))
        throw SettingsError("環境変数 ENCRYPTION_KEY が正しい鍵ではありません");
    return Fernet(key);
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string derive_encryption_key(std::string_view secret_key) {
    std::string input(kKeyLabel);
    input += secret_key;
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int len = 0;
    if (EVP_Digest(input.data(), input.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("derive_encryption_key: SHA-256 failed");
    // The buffer has room for the largest digest; SHA-256 fills 32 bytes, and the zero bytes after
    // them must not be encoded into the key.
    digest.resize(len);
    return urlsafe_b64encode(digest);
}

SecretBox::SecretBox(std::string_view secret_key, std::string_view encryption_key)
    : fernet_(fernet_for(secret_key, encryption_key)) {}

std::string SecretBox::encrypt(std::string_view value) const {
    if (value.empty()) return {};
    return fernet_.encrypt(value);
}

std::string SecretBox::decrypt(std::string_view value) const {
    if (value.empty()) return {};
    return fernet_.decrypt(value).value_or("");
}

std::string mask(std::string_view value) {
    // Walk back over code points; a stray continuation byte counts with its lead.
    size_t count = 0;
    size_t tail_start = value.size();
    for (size_t i = value.size(); i > 0; --i) {
        if (is_continuation_byte(value[i - 1])) continue;
        ++count;
        // Runs at the fourth lead byte from the end, but the walk goes on because the total
        // decides whether the tail is shown. For "abcdefgh" tail_start becomes 4, count ends at 8
        // and "efgh" is appended; "abcdefg" stops at 7 and shows bullets alone.
        if (count == kMaskTailCodePoints) tail_start = i - 1;
    }
    std::string out(kBullets);
    if (count >= kMaskMinCodePoints) out += value.substr(tail_start);
    return out;
}

}  // namespace kovanta
