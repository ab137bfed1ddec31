#include "services/updates/version.hpp"

#include <charconv>

namespace shell {

std::optional<Version> parse_version(std::string_view text) {
    Version version{};
    for (std::size_t part = 0; part < 3; ++part) {
        const auto end = part < 2 ? text.find('.') : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view number = text.substr(0, end);
        // Nine digits reach at most 999999999, which fits even a 32-bit unsigned long. A lone "0"
        // passes, "01" does not.
        if (number.empty() || number.size() > 9 || (number.size() > 1 && number[0] == '0'))
            return std::nullopt;
        const auto [rest, error] =
            std::from_chars(number.data(), number.data() + number.size(), version[part]);
        // from_chars stops at the first non-digit: "3-beta" gives 3 without an error, and only the
        // leftover text shows the fault.
        if (error != std::errc() || rest != number.data() + number.size()) return std::nullopt;
        text.remove_prefix(part < 2 ? end + 1 : end);
    }
    return version;
}

}  // namespace shell
