/*
 * Checks a file against a minisign signature and a configured public key. parse_public_key yields
 * the key, and verify_file_signature unpacks the signature text, compares key ids, checks the file
 * and then the trusted comment, which it returns. Both inputs are Base64 of a whole minisign file
 * whose own lines hold Base64 again. Every failure is thrown as an UpdateError.
 */
#include "services/updates/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "services/updates/update_error.hpp"

namespace shell {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Marker, key id and signature: 74 bytes. The key line below has 42.
constexpr std::size_t kSignatureLineBytes = 2 + 8 + crypto_sign_BYTES;
constexpr std::size_t kKeyLineBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;

// Line breaks are skipped, so wrapped text or a final newline is accepted. Given an end pointer,
// libsodium stops at a foreign character without failing, so "QUJD!" is only caught by comparing
// `end` with the end of the text.
std::optional<std::string> from_base64(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), "\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// "a\r\nb\n" gives "a" and "b": a final newline adds no empty line, but empty lines in between are
// kept and count towards positions.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

struct Signature {
    bool prehashed = false;
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

// Marked noreturn: the callers dereference their optionals right after a check that ends here.
[[noreturn]] void malformed() { throw UpdateError("署名の形式が正しくありません"); }

Signature parse_signature(std::string_view base64_signature_file) {
    const auto text = from_base64(base64_signature_file);
    if (!text) malformed();
    const auto lines = lines_of(*text);
    // Lines are taken by position: comment, signature, trusted comment, global signature. The
    // first is not examined, and lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) malformed();
    const auto line = from_base64(lines[1]);
    const auto global = from_base64(lines[3]);
    // The exact sizes are what keeps the fixed-length copies below within bounds.
    if (!line || line->size() != kSignatureLineBytes || !global ||
        global->size() != crypto_sign_BYTES) {
        malformed();
    }
    Signature signature;
    if (line->compare(0, 2, "ED") == 0)
        signature.prehashed = true;
    else if (line->compare(0, 2, "Ed") != 0)
        malformed();
    // Bytes 0–1 are the marker, 2–9 the key id and 10–73 the signature.
    std::copy_n(line->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(line->begin() + 10, crypto_sign_BYTES, signature.signature.begin());
    signature.trusted_comment = lines[2].substr(kTrustedPrefix.size());
    std::copy(global->begin(), global->end(), signature.global_signature.begin());
    return signature;
}

// The bytes the signature covers: the file, or its BLAKE2b-512 hash for prehashed signatures.
std::string signed_message(const std::filesystem::path& file, bool prehashed) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UpdateError("ダウンロードした更新ファイルを読めません");
    std::vector<char> buffer(1 << 16);
    std::string whole;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    // The last, shorter read sets the stream's fail state but still delivers bytes, hence the
    // gcount test: 100,000 bytes come as 65,536 and 34,464. Hashing needs just this buffer,
    // whereas the legacy form holds the whole file in memory.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (prehashed) {
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      n);
        } else {
            whole.append(buffer.data(), n);
        }
    }
    // A read error also ends the loop; without this check the part read so far would pass for the
    // whole file.
    if (in.bad()) throw UpdateError("ダウンロードした更新ファイルを読めません");
    if (!prehashed) return whole;
    std::string hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
    return hash;
}

bool verifies(const unsigned char* signature, const std::string& message, const MinisignKey& key) {
    return crypto_sign_verify_detached(signature,
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.public_key.data()) == 0;
}

}  // namespace

MinisignKey parse_public_key(std::string_view base64_key_file) {
    // Only a negative result is a failure; 1 means that an earlier call has already done the work.
    if (sodium_init() < 0)
        throw UpdateError("署名を確認できません（暗号ライブラリを初期化できません）");
    const auto text = from_base64(base64_key_file);
    std::optional<std::string> line;
    if (text) {
        for (const auto& l : lines_of(*text)) {
            // Comment and empty lines are skipped, so a bare key line works too. Of several other
            // lines the last one counts, and if it is not Base64 the key is refused.
            if (!l.empty() && !l.starts_with("untrusted comment:")) line = from_base64(l);
        }
    }
    if (!line || line->size() != kKeyLineBytes || line->compare(0, 2, "Ed") != 0)
        throw UpdateError("更新の公開鍵が正しくありません");
    MinisignKey key;
    std::copy_n(line->begin() + 2, 8, key.key_id.begin());
    std::copy_n(line->begin() + 10, crypto_sign_PUBLICKEYBYTES, key.public_key.begin());
    return key;
}

std::string verify_file_signature(const MinisignKey& key, std::string_view base64_signature_file,
                                  const std::filesystem::path& file) {
    const Signature signature = parse_signature(base64_signature_file);
    // Comes before the file is read, so a signature made with another key gets its own error
    // without the cost of hashing.
    if (signature.key_id != key.key_id) throw UpdateError("署名の鍵が一致しません");
    if (!verifies(signature.signature.data(), signed_message(file, signature.prehashed), key))
        throw UpdateError("署名が一致しません");
    // The first signature does not cover the trusted comment. This one covers both joined
    // together, so the comment is returned only once it is proven to belong to this signature.
    const std::string global(reinterpret_cast<const char*>(signature.signature.data()),
                             signature.signature.size());
    if (!verifies(signature.global_signature.data(), global + signature.trusted_comment, key))
        throw UpdateError("署名が一致しません");
    return signature.trusted_comment;
}

}  // namespace shell
