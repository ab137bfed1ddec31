/*
 * Seals texts into Fernet tokens and opens them again. Sealing lays out version, stamp, IV and
 * ciphertext, signs all of that and encodes the result; both decrypt forms end in open(), which
 * undoes it. open() compares the tag before it deciphers, so bytes changed without the signing key
 * never reach the cipher. A token that is refused gives nothing, whatever the reason, while a
 * failure of OpenSSL throws.
 */
#include "app/crypto/fernet.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "app/crypto/base64.hpp"
#include "app/crypto/random.hpp"

namespace kovanta {

namespace {

constexpr unsigned char kVersion = 0x80;
constexpr size_t kStampSize = 8;
constexpr size_t kIvSize = 16;
constexpr size_t kHeaderSize = 1 + kStampSize + kIvSize;
constexpr size_t kBlockSize = 16;
constexpr size_t kTagSize = 32;
// Accepted lead of a token's stamp over the reader's clock when a ttl is checked.
constexpr std::int64_t kMaxClockSkewSeconds = 60;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string hmac_sha256(const std::array<std::uint8_t, 16>& key, std::string_view data) {
    std::string tag(kTagSize, '\0');
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(),
              reinterpret_cast<unsigned char*>(tag.data()), &len) ||
        len != kTagSize)
        throw std::runtime_error("Fernet: HMAC-SHA256 failed");
    return tag;
}

// Nothing when decryption finds bad padding; throws only for failures of the library itself.
std::optional<std::string> aes_128_cbc(bool encrypt, const std::array<std::uint8_t, 16>& key,
                                       const unsigned char* iv, std::string_view in) {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv,
                                  encrypt ? 1 : 0) != 1)
        throw std::runtime_error("Fernet: AES-128-CBC set-up failed");
    // Padding adds 1 to 16 bytes when encrypting, so 16 bytes in give 32 out; one spare block
    // covers the largest case.
    std::string out(in.size() + kBlockSize, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), dst, &n, bytes_of(in), static_cast<int>(in.size())) != 1)
        throw std::runtime_error("Fernet: AES-128-CBC failed");
    // The final step writes behind the n bytes already produced. When decrypting it is also where
    // the padding is checked, so failure there is a property of the data and not an error of the
    // library.
    if (EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) {
        if (encrypt) throw std::runtime_error("Fernet: AES-128-CBC failed");
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(n) + static_cast<size_t>(tail));
    return out;
}

std::int64_t unix_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Fernet::Fernet(std::string_view key) {
    // The length alone does not settle it: 44 characters decode to 33, 32 or 31 bytes with no, one
    // or two "=", hence the second check on the decoded size.
    const auto raw = key.size() == 44 ? urlsafe_b64decode(key) : std::nullopt;
    if (!raw || raw->size() != 32)
        throw std::invalid_argument("Fernet key must be 32 bytes in URL-safe Base64");
    std::copy_n(raw->begin(), 16, signing_key_.begin());
    std::copy_n(raw->begin() + 16, 16, encryption_key_.begin());
}

bool Fernet::is_valid_key(std::string_view key) {
    if (key.size() != 44) return false;
    const auto raw = urlsafe_b64decode(key);
    return raw && raw->size() == 32;
}

std::string Fernet::encrypt(std::string_view plaintext) const {
    // A new IV for each token makes equal texts seal to different tokens.
    Iv iv{};
    const std::string fresh = random_bytes(iv.size());
    std::copy(fresh.begin(), fresh.end(), iv.begin());
    return encrypt(plaintext, iv, unix_now());
}

std::string Fernet::encrypt(std::string_view plaintext, const Iv& iv,
                            std::int64_t unix_seconds) const {
    std::string body;
    body.reserve(kHeaderSize + plaintext.size() + kBlockSize + kTagSize);
    body.push_back(static_cast<char>(kVersion));
    const auto stamp = static_cast<std::uint64_t>(unix_seconds);
    // Writes the most significant byte first; the cast to char keeps the low eight bits of each
    // shifted value.
    for (int shift = 56; shift >= 0; shift -= 8) body.push_back(static_cast<char>(stamp >> shift));
    body.append(reinterpret_cast<const char*>(iv.data()), iv.size());
    // Dereferencing is sound because aes_128_cbc, when encrypting, either returns a text or
    // throws.
    body += *aes_128_cbc(true, encryption_key_, iv.data(), plaintext);
    // The tag is computed over the body as it stands before the append, so this must come after
    // every other field.
    body += hmac_sha256(signing_key_, body);
    return urlsafe_b64encode(body);
}

std::optional<std::string> Fernet::decrypt(std::string_view token) const {
    return open(token, std::nullopt, 0);
}

std::optional<std::string> Fernet::decrypt(std::string_view token, std::int64_t ttl_seconds,
                                           std::int64_t now_unix_seconds) const {
    if (ttl_seconds <= 0) return open(token, std::nullopt, 0);
    return open(token, ttl_seconds, now_unix_seconds);
}

std::optional<std::string> Fernet::open(std::string_view token,
                                        std::optional<std::int64_t> ttl_seconds,
                                        std::int64_t now) const {
    const auto raw = urlsafe_b64decode(token);
    // The smallest token is 25 + 16 + 32 = 73 bytes, since even an empty text is padded to one
    // block. The size test must come first: the subtraction after it is unsigned and would wrap on
    // a shorter token.
    if (!raw || raw->size() < kHeaderSize + kBlockSize + kTagSize ||
        (raw->size() - kHeaderSize - kTagSize) % kBlockSize != 0 ||
        static_cast<unsigned char>((*raw)[0]) != kVersion)
        return std::nullopt;

    if (ttl_seconds) {
        std::uint64_t stamp = 0;
        for (size_t i = 1; i <= kStampSize; ++i)
            stamp = (stamp << 8) | static_cast<unsigned char>((*raw)[i]);
        // A negative clock is refused before the cast could turn it into a huge number. With now =
        // 1000 a stamp of 1060 passes and 1061 does not.
        if (now < 0 || stamp > static_cast<std::uint64_t>(now) + kMaxClockSkewSeconds)
            return std::nullopt;
        // An age equal to the ttl still passes: at now = 1000 with a ttl of 60, stamp 940 opens
        // and 939 does not. A stamp within the allowed lead gives a negative age and passes.
        if (now - static_cast<std::int64_t>(stamp) > *ttl_seconds) return std::nullopt;
    }

    const std::string_view signed_part(raw->data(), raw->size() - kTagSize);
    const std::string expected = hmac_sha256(signing_key_, signed_part);
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // tell how much of a forged tag was right.
    if (CRYPTO_memcmp(expected.data(), raw->data() + signed_part.size(), kTagSize) != 0)
        return std::nullopt;

    const auto* iv = reinterpret_cast<const unsigned char*>(raw->data()) + 1 + kStampSize;
    return aes_128_cbc(false, encryption_key_, iv, signed_part.substr(kHeaderSize));
}

}  // namespace kovanta
