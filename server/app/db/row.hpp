#pragma once
// Reading columns that may hold null: columns added to an older database hold null in old rows,
// which read as the column's default.
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kovanta::db {

std::string text_or(const SQLite::Column& c, const std::string& fallback = "");
long long int_or(const SQLite::Column& c, long long fallback = 0);
double real_or(const SQLite::Column& c, double fallback = 0.0);
bool bool_or(const SQLite::Column& c, bool fallback = false);
// Stored JSON text; null, empty or unreadable text gives `fallback`.
nlohmann::json json_or(const SQLite::Column& c, nlohmann::json fallback);
// A JSON array of texts; anything else gives an empty list, non-text items are skipped.
std::vector<std::string> text_list(const SQLite::Column& c);

// JSON text for storage; invalid UTF-8 is replaced rather than refused.
std::string json_text(const nlohmann::json& value);
std::string json_text(const std::vector<std::string>& values);

}  // namespace kovanta::db
