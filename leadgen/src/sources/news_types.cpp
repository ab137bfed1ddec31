/*
 * Maps a search period to its code; unknown values mean week.
 */
#include "leadgen/sources/news_types.hpp"

namespace leadgen {

std::string period_code(std::string_view period) {
    if (period == "day") return "qdr:d";
    if (period == "month") return "qdr:m";
    return "qdr:w";
}

}  // namespace leadgen
