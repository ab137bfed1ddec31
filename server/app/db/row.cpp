/*
 * Turns nullable columns into plain C++ values and lists or JSON values into text for storage. The
 * readers test for null first, because SQLite's own conversion would turn null into 0 or empty
 * text and hide a different fallback.
 */
#include "app/db/row.hpp"

namespace kovanta::db {

std::string text_or(const SQLite::Column& c, const std::string& fallback) {
    return c.isNull() ? fallback : c.getString();
}

long long int_or(const SQLite::Column& c, long long fallback) {
    return c.isNull() ? fallback : c.getInt64();
}

double real_or(const SQLite::Column& c, double fallback) {
    return c.isNull() ? fallback : c.getDouble();
}

bool bool_or(const SQLite::Column& c, bool fallback) {
    return c.isNull() ? fallback : c.getInt64() != 0;
}

nlohmann::json json_or(const SQLite::Column& c, nlohmann::json fallback) {
    if (c.isNull()) return fallback;
    // With exceptions off, a syntax error comes back as a discarded value. The valid text "null"
    // parses, so it gives JSON null and not the fallback.
    auto parsed = nlohmann::json::parse(c.getString(), nullptr, false);
    return parsed.is_discarded() ? fallback : parsed;
}

std::vector<std::string> text_list(const SQLite::Column& c) {
    std::vector<std::string> values;
    const auto parsed = json_or(c, nlohmann::json::array());
    if (!parsed.is_array()) return values;
    for (const auto& item : parsed) {
        if (item.is_string()) values.push_back(item.get<std::string>());
    }
    return values;
}

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_text(const std::vector<std::string>& values) {
    return json_text(nlohmann::json(values));
}

}  // namespace kovanta::db
