/*
 * Formats local times as text stamps and makes random identifiers, both id lengths coming from the
 * same UUID generator.
 */
#include "app/db/stamps.hpp"

#include "platform/local_time.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace kovanta {

namespace {

std::string uuid4_hex() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("乱数を生成できません");
    }
    // Keeps the low four bits and sets the high four: 0xab becomes 0x4b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned char b : bytes) {
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 0x0f]);
    }
    return hex;
}

}  // namespace

std::string format_stamp(Clock::time_point t) {
    return platform::format_local(t, "%Y-%m-%dT%H:%M");
}

std::string now_str() { return format_stamp(Clock::now()); }

std::string today_str() { return platform::format_local(Clock::now(), "%Y-%m-%d"); }

std::string month_day_time(std::string_view stamp) {
    // substr() throws when the start lies past the end, so a short stamp gives empty parts
    // instead. "2025-01-09T09:05" becomes "01/09 09:05"; an empty stamp leaves just the slash and
    // the space.
    auto part = [stamp](size_t pos, size_t n) {
        return pos < stamp.size() ? std::string(stamp.substr(pos, n)) : std::string();
    };
    return part(5, 2) + "/" + part(8, 2) + " " + part(11, 5);
}

// One of the 16 digits is the fixed version digit, which leaves 60 random bits.
std::string new_id() { return uuid4_hex().substr(0, 16); }

std::string new_uuid_hex() { return uuid4_hex(); }

}  // namespace kovanta
