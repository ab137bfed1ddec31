/*
 * Turns registry codes into labels by searching small tables. An unknown code is returned
 * unchanged, so it stays visible instead of becoming empty.
 */
#include "leadgen/sources/nta_codes.hpp"

namespace leadgen {
namespace {

template <std::size_t N>
const std::string_view* find_label(const std::array<CodeLabel, N>& table, std::string_view code) {
    for (const auto& entry : table) {
        if (entry.first == code) return &entry.second;
    }
    return nullptr;
}

}  // namespace

std::string process_label(std::string_view code) {
    const auto* label = find_label(kProcessLabels, code);
    return std::string(label ? *label : code);
}

// Falls back to the process label and from there to the code itself, so event labels need only
// list the codes whose wording differs.
std::string event_label(std::string_view code) {
    const auto* label = find_label(kEventLabels, code);
    return label ? std::string(*label) : process_label(code);
}

std::string kind_label(std::string_view code) {
    const auto* label = find_label(kKindLabels, code);
    return std::string(label ? *label : code);
}

}  // namespace leadgen
