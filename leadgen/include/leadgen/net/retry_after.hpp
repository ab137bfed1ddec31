#pragma once
// Reading a Retry-After header.
#include <chrono>
#include <optional>
#include <string_view>

namespace leadgen {

// The longest wait ever taken from a Retry-After header.
inline constexpr double kMaxRetryAfterSeconds = 120.0;

// The wait a Retry-After value asks for, limited to 0..kMaxRetryAfterSeconds: a decimal number
// of seconds, or an HTTP-date (the e-mail date syntax) counted from `now`. Nothing when the value
// is empty or neither form parses.
std::optional<double> retry_after_seconds(std::string_view value,
                                          std::chrono::system_clock::time_point now);

}  // namespace leadgen
