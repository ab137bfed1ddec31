/*
 * Translates between bytes and URL-safe Base64 by letting OpenSSL handle the standard alphabet and
 * swapping the two differing characters around that call. The decoders check length, alphabet and
 * padding themselves before both end in decode_block, because EVP_DecodeBlock alone would also
 * take the standard alphabet and skip surrounding white space.
 */
#include "app/crypto/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace kovanta {

namespace {

bool is_urlsafe_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::string to_standard_alphabet(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '-', '+');
    std::replace(out.begin(), out.end(), '_', '/');
    return out;
}

// `padded` is a well-formed standard-alphabet text whose length is a multiple of four.
std::optional<std::string> decode_block(const std::string& padded) {
    std::string out(padded.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(padded.data()),
                                  static_cast<int>(padded.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    const auto pad = static_cast<size_t>(
        std::count(padded.end() - std::min<size_t>(2, padded.size()), padded.end(), '='));
    // For "Zg==" n is 3 and pad is 2, which leaves the single byte "f".
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace

std::string urlsafe_b64encode(std::string_view bytes) {
    // The extra byte is for the NUL that EVP_EncodeBlock writes after the text; the resize to n
    // drops it. Four bytes need (4 + 2) / 3 * 4 + 1 = 9.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    std::replace(out.begin(), out.end(), '+', '-');
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

std::string urlsafe_b64encode_nopad(std::string_view bytes) {
    std::string out = urlsafe_b64encode(bytes);
    // On an empty text the search gives npos, and npos + 1 wraps to 0, so nothing is erased.
    out.erase(out.find_last_not_of('=') + 1);
    return out;
}

std::optional<std::string> urlsafe_b64decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Strips at most two "=". In "Z===" one stays in the body and fails the alphabet check.
    size_t body = text.size();
    while (body > 0 && text.size() - body < 2 && text[body - 1] == '=') --body;
    if (!std::all_of(text.begin(), text.begin() + body, is_urlsafe_char)) return std::nullopt;
    return decode_block(to_standard_alphabet(text));
}

std::optional<std::string> urlsafe_b64decode_nopad(std::string_view text) {
    // A single left-over character carries six bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), is_urlsafe_char)) return std::nullopt;
    std::string padded = to_standard_alphabet(text);
    // The outer % 4 adds nothing to a full group: length 6 gets two "=", length 8 none.
    padded.append((4 - padded.size() % 4) % 4, '=');
    return decode_block(padded);
}

}  // namespace kovanta
