/*
 * Cuts the stamp by position; a short or empty stamp yields blank parts, not an exception.
 */
#include "app/text.hpp"

namespace kovanta {

std::string month_day_time(std::string_view stamp) {
    auto part = [stamp](size_t pos, size_t n) {
        return pos < stamp.size() ? std::string(stamp.substr(pos, n)) : std::string();
    };
    return part(5, 2) + "/" + part(8, 2) + " " + part(11, 5);
}

}  // namespace kovanta
