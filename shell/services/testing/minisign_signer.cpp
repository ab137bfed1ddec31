/*
 * Creates an Ed25519 key pair and writes public key and signature texts in minisign's layout. Both
 * texts are Base64 twice over: the binary lines are encoded first, then the whole file around
 * them. sign makes two signatures, one over the data or its hash and one that ties the trusted
 * comment to the first.
 */
#include "services/testing/minisign_signer.hpp"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace shell::testing {

std::string to_base64(std::string_view bytes) {
    // The computed length includes a terminating zero: 3 bytes need 5 characters here, of which 4
    // remain after the resize.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::string from_base64(std::string_view text) {
    // Decoded bytes are never more than the characters they came from, so this is large enough.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, a line break or any other leftover makes
    // the whole call fail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return {};
    }
    out.resize(length);
    return out;
}

namespace {

// Only points into the array, which must outlive the view.
template <std::size_t N>
std::string_view view(const std::array<unsigned char, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

std::array<unsigned char, 64> detached(std::string_view message,
                                       const std::array<unsigned char, 64>& secret_key) {
    std::array<unsigned char, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key.data());
    return signature;
}

}  // namespace

MinisignSigner::MinisignSigner() {
    // A result of 1 means the library was already initialised and is fine. This must come before
    // keys and random bytes are made.
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
}

std::string MinisignSigner::public_key() const {
    const std::string line =
        to_base64("Ed" + std::string(view(key_id_)) + std::string(view(public_key_)));
    // The comment names the key id as a 64-bit number in upper-case hex (it is stored
    // little-endian).
    char id[17];
    // Each call writes two digits and a zero that the next pair overwrites; the last zero fills
    // id[16]. Key id bytes 01 to 08 print as 0807060504030201.
    for (int i = 0; i < 8; ++i) std::snprintf(id + 2 * i, 3, "%02X", key_id_[7 - i]);
    return to_base64("untrusted comment: minisign public key " + std::string(id) + "\n" + line +
                     "\n");
}

std::string MinisignSigner::sign(std::string_view data, bool prehashed,
                                 std::string_view trusted_comment) const {
    std::string message(data);
    if (prehashed) {
        // The 64-byte hash replaces the data as the message to be signed.
        message.assign(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                           reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                           nullptr, 0);
    }
    const auto signature = detached(message, secret_key_);
    // Covers the raw signature followed by the comment, so neither can be exchanged alone. The
    // comment must hold no line break, as it takes up one line of the file.
    const auto global =
        detached(std::string(view(signature)) + std::string(trusted_comment), secret_key_);
    // 2 + 8 + 64 = 74 bytes; the case of the second letter tells a verifier whether to hash the
    // file first.
    const std::string line = std::string(prehashed ? "ED" : "Ed") + std::string(view(key_id_)) +
                             std::string(view(signature));
    return to_base64("untrusted comment: signature from minisign secret key\n" + to_base64(line) +
                     "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
                     to_base64(view(global)) + "\n");
}

std::string release_comment(std::string_view version, std::string_view os, std::string_view arch) {
    return "kovanta " + std::string(os) + " " + std::string(arch) + " " + std::string(version);
}

}  // namespace shell::testing
