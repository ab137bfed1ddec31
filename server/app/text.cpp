#include "app/text.hpp"

namespace kovanta {

namespace {

// Length in bytes of the white-space character at the start of `text`, or 0.
size_t space_at(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
    if (text.substr(0, 3) == "\u3000") return 3;
    if (text.substr(0, 2) == "\u00a0") return 2;
    return 0;
}

size_t space_before(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
    if (text.size() >= 3 && text.substr(text.size() - 3) == "\u3000") return 3;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\u00a0") return 2;
    return 0;
}

}  // namespace

std::string trim(std::string_view text) {
    while (size_t n = space_at(text)) text.remove_prefix(n);
    while (size_t n = space_before(text)) text.remove_suffix(n);
    return std::string(text);
}

bool has_space(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (space_at(text.substr(i))) return true;
    }
    return false;
}

std::string month_day_time(std::string_view stamp) {
    auto part = [stamp](size_t pos, size_t n) {
        return pos < stamp.size() ? std::string(stamp.substr(pos, n)) : std::string();
    };
    return part(5, 2) + "/" + part(8, 2) + " " + part(11, 5);
}

}  // namespace kovanta
