#pragma once
// The request that asks the language model which company each news article is about.
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "leadgen/sources/news_types.hpp"

namespace leadgen {

// The system prompt: the rules of extraction, and that text inside <news> is data only.
extern const std::string kExtractSystem;

// Response schema (Gemini notation): {"items": [{"index", "company", "event", "location"}]}.
const nlohmann::ordered_json& extract_schema();

// The user prompt for one batch: the instruction, then the articles numbered from 0 between a
// <news> and a </news> line. A "<news" or "</news" inside article text gets a full-width "＜" so
// that an article cannot close the fence and speak as the user.
std::string extract_user_prompt(std::span<const Article> batch);

}  // namespace leadgen
