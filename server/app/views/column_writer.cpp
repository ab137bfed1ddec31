/*
 * Each function writes one SQLite column as one JSON value, settling null before touching the
 * bytes, so a key written before it gets exactly one value.
 */
#include "app/views/column_writer.hpp"

#include <cmath>

namespace kovanta {

void put_text(JsonWriter& w, const SQLite::Column& c) {
    if (c.isNull()) {
        w.String("", 0);
        return;
    }
    // An empty value may come back as a null pointer; the explicit length keeps embedded zero
    // bytes.
    const char* text = static_cast<const char*>(c.getBlob());
    w.String(text ? text : "", static_cast<rapidjson::SizeType>(c.getBytes()));
}

void put_int(JsonWriter& w, const SQLite::Column& c) { w.Int64(c.isNull() ? 0 : c.getInt64()); }

void put_bool(JsonWriter& w, const SQLite::Column& c, bool fallback) {
    w.Bool(c.isNull() ? fallback : c.getInt64() != 0);
}

void put_money(JsonWriter& w, const SQLite::Column& c) {
    const double value = c.isNull() ? 0.0 : c.getDouble();
    // 12.346 becomes 1234.6, rounds to 1235 and is written as 12.35.
    w.Double(std::round(value * 100.0) / 100.0);
}

void put_raw_json(JsonWriter& w, const SQLite::Column& c, std::string_view fallback) {
    const int bytes = c.isNull() ? 0 : c.getBytes();
    if (bytes == 0) {
        w.RawValue(fallback.data(), fallback.size(), rapidjson::kObjectType);
        return;
    }
    // The text is copied unchecked, so malformed stored JSON would spoil the whole document.
    w.RawValue(static_cast<const char*>(c.getBlob()), static_cast<size_t>(bytes),
               rapidjson::kObjectType);
}

void put_text_or_null(JsonWriter& w, const SQLite::Column& c) {
    if (c.isNull()) {
        w.Null();
    } else {
        put_text(w, c);
    }
}

}  // namespace kovanta
