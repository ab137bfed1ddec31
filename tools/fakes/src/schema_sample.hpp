#pragma once
// A value that follows a response schema in Gemini's notation (types OBJECT, ARRAY, STRING,
// INTEGER, NUMBER, BOOLEAN in any letter case; properties, propertyOrdering, items, enum), so the
// language-model double can answer any structured prompt without a fixture.
//
// Objects carry every property, in propertyOrdering first; arrays hold one item; a string is the
// first enum value or "サンプル（<property name>）"; numbers are 0 and booleans false.
#include <nlohmann/json.hpp>
#include <string>

namespace fakes {

nlohmann::ordered_json sample_for_schema(const nlohmann::json& schema,
                                         const std::string& name = "value");

}  // namespace fakes
