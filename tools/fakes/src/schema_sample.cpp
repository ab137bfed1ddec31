/*
 * Builds a sample value by walking a response schema recursively: sample_for_schema picks the
 * value by type and calls itself for array items, while sample_object calls it for each property.
 * Results are ordered_json because the property order has to survive into the output.
 */
#include "schema_sample.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace fakes {
namespace {

std::string type_of(const nlohmann::json& schema) {
    std::string type = schema.value("type", "");
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A schema that lists properties but names no type is treated as an object.
    if (type.empty() && schema.contains("properties")) return "OBJECT";
    return type;
}

nlohmann::ordered_json sample_object(const nlohmann::json& schema) {
    auto out = nlohmann::ordered_json::object();
    const auto properties = schema.value("properties", nlohmann::json::object());
    std::set<std::string> done;
    // With properties a, b, c and the ordering ["c", "a"], the result is c, a, b. Names that are
    // not in properties are skipped, and the second loop adds the rest.
    for (const auto& entry : schema.value("propertyOrdering", nlohmann::json::array())) {
        if (!entry.is_string() || !properties.contains(entry.get<std::string>())) continue;
        const std::string name = entry.get<std::string>();
        out[name] = sample_for_schema(properties.at(name), name);
        done.insert(name);
    }
    for (const auto& [name, property] : properties.items()) {
        if (!done.count(name)) out[name] = sample_for_schema(property, name);
    }
    return out;
}

}  // namespace

nlohmann::ordered_json sample_for_schema(const nlohmann::json& schema, const std::string& name) {
    if (!schema.is_object()) return "サンプル（" + name + "）";
    const std::string type = type_of(schema);
    if (type == "OBJECT") return sample_object(schema);
    if (type == "ARRAY") {
        // The item inherits the array's name, so a string array "tags" gives ["サンプル（tags）"].
        // Missing items act as an empty schema, which yields a string.
        return nlohmann::ordered_json::array(
            {sample_for_schema(schema.value("items", nlohmann::json::object()), name)});
    }
    if (type == "INTEGER" || type == "NUMBER") return 0;
    if (type == "BOOLEAN") return false;
    const auto choices = schema.value("enum", nlohmann::json::array());
    if (!choices.empty()) return choices.front();
    return "サンプル（" + name + "）";
}

}  // namespace fakes
