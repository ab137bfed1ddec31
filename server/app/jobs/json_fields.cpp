/*
 * Looks up one field at a time and checks its JSON type before converting, so badly typed input
 * gives the fallback instead of an exception. The lookup also finds nothing in a value that is not
 * an object, such as null.
 */
#include "app/jobs/json_fields.hpp"

namespace kovanta::json_fields {

using nlohmann::json;

// An absent field, a non-list and an empty list all give an empty result, so callers cannot tell
// them apart.
std::vector<std::string> texts(const json& object, const char* key) {
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

std::string text(const json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool flag(const json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

long long whole(const json& object, const char* key, long long fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return fallback;
    // Integers skip the detour through double, which would round large values; 2.7 becomes 2.
    return it->is_number_integer() ? it->get<long long>()
                                   : static_cast<long long>(it->get<double>());
}

}  // namespace kovanta::json_fields
