/*
 * Turns a Retry-After value into seconds to wait, from 0 to kMaxRetryAfterSeconds. The text is
 * tried as a number first and then as a date, whose distance from now is taken; text that is
 * neither gives nullopt, which leaves the choice to the caller.
 */
#include "leadgen/net/retry_after.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "leadgen/text/trim.hpp"

namespace leadgen {
namespace {

std::optional<double> parse_number(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "5 seconds" is no number. NaN parses but would pass
    // through std::clamp unchanged.
    if (error != std::errc() || end != text.data() + text.size() || std::isnan(value)) {
        return std::nullopt;
    }
    return value;
}

double clamp_wait(double seconds) { return std::clamp(seconds, 0.0, kMaxRetryAfterSeconds); }

}  // namespace

std::optional<double> retry_after_seconds(std::string_view value,
                                          std::chrono::system_clock::time_point now) {
    value = trim_ascii(value, kBlanks);
    if (value.empty()) return std::nullopt;
    if (auto seconds = parse_number(value)) return clamp_wait(*seconds);
    // curl_getdate needs a terminated string, which a string_view does not promise.
    const std::string text(value);
    const time_t date = curl_getdate(text.c_str(), nullptr);
    if (date == -1) return std::nullopt;
    const std::chrono::duration<double> left = std::chrono::system_clock::from_time_t(date) - now;
    return clamp_wait(left.count());
}

}  // namespace leadgen
