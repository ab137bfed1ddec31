/*
 * Converts between UTF-8 bytes and code points. Decoding classifies the lead byte, gathers the
 * continuation bytes and then checks the finished value; valid_utf8 chains decoding and encoding
 * to clean a text.
 */
#include "services/support/utf8.hpp"

namespace shell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence that starts with `lead` and the smallest code point it may carry;
// length 0 for a byte that cannot start a sequence.
struct Lead {
    int length;
    char32_t minimum;
    // The payload bits of the lead byte, the top part of the code point.
    char32_t bits;
};

Lead classify(unsigned char lead) {
    if (lead < 0x80) return {1, 0, lead};
    // Judges by the bit pattern alone: 0xC0 passes here, and 0xF5 below, and the range check in
    // decode_utf8 turns them down.
    if ((lead & 0xE0) == 0xC0) return {2, 0x80, static_cast<char32_t>(lead & 0x1F)};
    if ((lead & 0xF0) == 0xE0) return {3, 0x800, static_cast<char32_t>(lead & 0x0F)};
    if ((lead & 0xF8) == 0xF0) return {4, 0x10000, static_cast<char32_t>(lead & 0x07)};
    return {0, 0, 0};
}

}  // namespace

std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Lead lead = classify(static_cast<unsigned char>(text[i]));
        char32_t value = lead.bits;
        int used = 1;
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = lead.length > 0 && i + lead.length <= text.size();
        for (; ok && used < lead.length; ++used) {
            const auto next = static_cast<unsigned char>(text[i + used]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                value = (value << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused as overlong.
        ok = ok && value >= lead.minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        if (ok) {
            // For あ, E3 81 82 gives 3, then 0xC1, then 0x3042.
            out.push_back(value);
            i += lead.length;
        } else {
            out.push_back(kReplacement);
            // Skipping one byte, not the claimed length, keeps what follows: E3 followed by "A"
            // gives U+FFFD and then "A".
            ++i;  // resynchronise on the next byte
        }
    }
    return out;
}

// Does not check its input: surrogates or values above 0x10FFFF would yield malformed bytes. The
// output of decode_utf8 holds neither.
std::string encode_utf8(const std::vector<char32_t>& code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (const char32_t c : code_points) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string valid_utf8(std::string_view text) { return encode_utf8(decode_utf8(text)); }

}  // namespace shell
