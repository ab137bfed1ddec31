#pragma once
// minisign signatures, verified with libsodium (Ed25519, BLAKE2b-512 for prehashed files).
//
// Both texts arrive as Base64 of the whole minisign file: the public key file (a comment line and
// the key line) and the signature file (comment, signature, trusted comment, global signature).
// A file is accepted only when the key ids match, the signature over the file (algorithm "Ed":
// the file itself; "ED": its BLAKE2b-512 hash) verifies, and the global signature over the
// signature and the trusted comment verifies too, so the trusted comment cannot be swapped.
// Stateless; any thread.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

struct MinisignKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> public_key{};
};

// Throws UpdateError "更新の公開鍵が正しくありません" when the text is not such a key.
MinisignKey parse_public_key(std::string_view base64_key_file);

// Returns the trusted comment, which the global signature covers. Throws UpdateError:
// "署名の形式が正しくありません", "署名の鍵が一致しません" (another key signed it) or
// "署名が一致しません"; also when the file cannot be read.
std::string verify_file_signature(const MinisignKey& key, std::string_view base64_signature_file,
                                  const std::filesystem::path& file);

}  // namespace shell
