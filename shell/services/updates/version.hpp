#pragma once
// Release versions: exactly MAJOR.MINOR.PATCH, each a decimal number without leading zeros.
#include <array>
#include <optional>
#include <string_view>

namespace shell {

using Version = std::array<unsigned long, 3>;

// The version, or nothing for anything else ("1.2", "v1.2.3", "1.2.3-beta", "01.2.3", " 1.2.3").
std::optional<Version> parse_version(std::string_view text);

}  // namespace shell
