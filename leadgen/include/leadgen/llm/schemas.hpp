#pragma once
// Response schemas of the message writer's two calls, in Gemini's response-schema notation.
// Properties are listed in their propertyOrdering, which the model answers in.
#include <nlohmann/json.hpp>

namespace leadgen {

// The analysis: facts about the company (industry, services, problems, hooks, confidence).
const nlohmann::ordered_json& analysis_schema();

// The writing: e-mail, form text and call-memo fields, all required.
const nlohmann::ordered_json& writing_schema();

}  // namespace leadgen
