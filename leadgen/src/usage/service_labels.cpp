/*
 * Finds a service's display label and unit by a linear search of kServiceLabels; an unknown key
 * serves as its own label and has an empty unit.
 */
#include "leadgen/usage/service_labels.hpp"

namespace leadgen {

// The result points into kServiceLabels, so callers must not free it and must check for null.
const ServiceLabel* find_service_label(std::string_view key) {
    for (const auto& entry : kServiceLabels) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

std::string service_label(std::string_view key) {
    const ServiceLabel* entry = find_service_label(key);
    return std::string(entry ? entry->label : key);
}

std::string service_unit(std::string_view key) {
    const ServiceLabel* entry = find_service_label(key);
    return entry ? std::string(entry->unit) : std::string();
}

}  // namespace leadgen
