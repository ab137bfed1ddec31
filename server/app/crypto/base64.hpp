#pragma once
// URL-safe Base64 (RFC 4648 section 5) over OpenSSL's EVP codec.
// Pure functions; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace kovanta {

// With "=" padding to a multiple of four characters.
std::string urlsafe_b64encode(std::string_view bytes);

// Without padding: what goes into tokens and file contents meant to be copied as text.
std::string urlsafe_b64encode_nopad(std::string_view bytes);

// Strict: only the URL-safe alphabet, no white space, padding required and only at the end.
// Nothing when the text is not exactly that.
std::optional<std::string> urlsafe_b64decode(std::string_view text);

// Strict like urlsafe_b64decode, but the text must carry no padding.
std::optional<std::string> urlsafe_b64decode_nopad(std::string_view text);

}  // namespace kovanta
