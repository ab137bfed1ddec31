#pragma once
// Streaming columns of a statement row into the JSON writer without copying them first.
// A null column (old rows of widened tables) is written as the column's default.
#include <SQLiteCpp/Column.h>

#include <string_view>

#include "app/http/responses.hpp"

namespace kovanta {

void put_text(JsonWriter& w, const SQLite::Column& c);
void put_int(JsonWriter& w, const SQLite::Column& c);
void put_bool(JsonWriter& w, const SQLite::Column& c, bool fallback = false);
// Rounded to two decimal places.
void put_money(JsonWriter& w, const SQLite::Column& c);
// Stored JSON written as it is; `fallback` (raw JSON text) when null or empty.
void put_raw_json(JsonWriter& w, const SQLite::Column& c, std::string_view fallback);
// A text column as a string, or JSON null when the column is null.
void put_text_or_null(JsonWriter& w, const SQLite::Column& c);
// Writes the object key.
inline void key(JsonWriter& w, std::string_view name) {
    w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

}  // namespace kovanta
