#pragma once
// Reading fields of job parameters and job requests, which are loosely typed JSON objects: a
// field that is absent or of another type reads as the fallback.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kovanta::json_fields {

// The texts of a list field; non-text items are skipped.
std::vector<std::string> texts(const nlohmann::json& object, const char* key);
std::string text(const nlohmann::json& object, const char* key, const std::string& fallback = "");
bool flag(const nlohmann::json& object, const char* key, bool fallback);
// A whole number; a real number is cut to its whole part.
long long whole(const nlohmann::json& object, const char* key, long long fallback);

}  // namespace kovanta::json_fields
