/*
 * Parses a request body once and hands out typed fields, recording problems instead of throwing at
 * the first one. The constructor settles whether the body is usable; if not, it records one
 * problem and the field readers return fallbacks without adding more. Each reader looks its field
 * up through field_value(), then checks type and limits. Returned values mean something only after
 * finish() has passed, since a reader returns a value even when it has recorded a problem.
 */
#include "app/http/body_reader.hpp"

#include <climits>
#include <cmath>

#include "leadgen/text/joined.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

// Whether brackets outside strings nest deeper than `limit`; looked at before anything is built.
bool nesting_exceeds(std::string_view text, int limit) {
    // A small scanner: inside a string only the closing quote matters, and a backslash makes the
    // next character plain text, so \" does not end the string.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the depth below zero; such text is not valid JSON
            // and is refused by the parser afterwards.
            --depth;
        }
    }
    return false;
}

std::string at_most(long long max) { return std::to_string(max) + " 以下で指定してください"; }

}  // namespace

BodyReader::BodyReader(std::string_view body) {
    if (nesting_exceeds(body, kMaxDepth)) {
        problems_.push_back(
            {nlohmann::json::array({"body"}), "JSON の入れ子が深すぎます", "json_too_deep"});
        return;
    }
    // Without a callback and with exceptions off, invalid text yields a discarded value instead of
    // a throw.
    body_ = nlohmann::json::parse(body, nullptr, false);
    if (body_.is_discarded()) {
        problems_.push_back(
            {nlohmann::json::array({"body"}), "JSON として読めません", "json_invalid"});
    } else if (!body_.is_object()) {
        problems_.push_back({nlohmann::json::array({"body"}), "JSON オブジェクトで送ってください",
                             "model_attributes_type"});
    } else {
        usable_ = true;
    }
}

void BodyReader::problem(const std::string& field, std::string msg, std::string type) {
    problems_.push_back({nlohmann::json::array({"body", field}), std::move(msg), std::move(type)});
}

// The pointer refers into body_ and is valid as long as that is unchanged. An unusable body gives
// nullptr even for a required field, without a "missing" entry, as its own problem is already
// recorded.
const nlohmann::json* BodyReader::field_value(const std::string& field, bool required) {
    if (!usable_) return nullptr;
    const auto it = body_.find(field);
    if (it == body_.end()) {
        if (required) problem(field, "必須項目です", "missing");
        return nullptr;
    }
    return &*it;
}

bool BodyReader::has(const std::string& field) const { return usable_ && body_.contains(field); }

std::string BodyReader::text(const std::string& field, std::optional<std::string> fallback,
                             size_t max_chars) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or("");
    if (!v->is_string()) {
        problem(field, "文字列で指定してください", "string_type");
        return fallback.value_or("");
    }
    auto value = v->get<std::string>();
    // A limit of 0 means no limit. Length is counted in characters, not bytes, and a text that is
    // too long is still returned.
    if (max_chars && leadgen::utf8_length(value) > max_chars) {
        problem(field, std::to_string(max_chars) + " 文字以内で指定してください",
                "string_too_long");
    }
    return value;
}

// Accepts whole numbers, also when written as a float: 3.0 reads as 3, while 3.5 is an "int_type"
// problem. A value outside the range is recorded but returned unchanged, except one beyond long
// long, which yields the fallback, or 0 without one.
long long BodyReader::integer(const std::string& field, std::optional<long long> fallback,
                              std::optional<IntRange> range) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or(0);
    // Only an unsigned whole number can lie beyond long long: above every range, and read as
    // long long it would wrap round to a negative number.
    const bool beyond = v->is_number_unsigned() &&
                        v->get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX);
    if (beyond && range) {
        problem(field, at_most(range->max), "less_than_equal");
        return fallback.value_or(0);
    }
    long long value = 0;
    // The library counts unsigned numbers as integers too, so those beyond long long must be
    // excluded before the conversion.
    if (v->is_number_integer() && !beyond) {
        value = v->get<long long>();
    } else if (v->is_number_float() && std::trunc(v->get<double>()) == v->get<double>() &&
               std::abs(v->get<double>()) < 9e15) {
        // Below 9e15, which is under 2^53, a double holds whole numbers exactly and the cast
        // cannot overflow.
        value = static_cast<long long>(v->get<double>());
    } else {
        problem(field, "整数で指定してください", "int_type");
        return fallback.value_or(0);
    }
    if (range && value < range->min) {
        problem(field, std::to_string(range->min) + " 以上で指定してください",
                "greater_than_equal");
    } else if (range && value > range->max) {
        problem(field, at_most(range->max), "less_than_equal");
    }
    return value;
}

double BodyReader::number(const std::string& field, std::optional<double> fallback) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or(0.0);
    // Integers pass as well: 5 reads as 5.0.
    if (!v->is_number()) {
        problem(field, "数値で指定してください", "float_type");
        return fallback.value_or(0.0);
    }
    return v->get<double>();
}

bool BodyReader::boolean(const std::string& field, std::optional<bool> fallback) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or(false);
    if (!v->is_boolean()) {
        problem(field, "true か false で指定してください", "bool_type");
        return fallback.value_or(false);
    }
    return v->get<bool>();
}

std::string BodyReader::choice(const std::string& field, const std::vector<std::string>& allowed,
                               std::optional<std::string> fallback) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or("");
    if (v->is_string()) {
        const auto value = v->get<std::string>();
        for (const auto& a : allowed) {
            if (a == value) return value;
        }
    }
    // A value of another type and a string not in the list end here alike, with the permitted
    // values named in the message.
    problem(field, "次のいずれかを指定してください: " + leadgen::joined(allowed, ", "),
            "literal_error");
    return fallback.value_or("");
}

// The declared default is an empty list, so unlike the other readers this one requires the field
// only when nullopt is passed.
std::vector<std::string> BodyReader::text_list(const std::string& field,
                                               std::optional<std::vector<std::string>> fallback) {
    const auto* v = field_value(field, !fallback);
    if (!v) return fallback.value_or(std::vector<std::string>{});
    std::vector<std::string> values;
    if (v->is_array()) {
        for (const auto& item : *v) {
            if (!item.is_string()) break;
            values.push_back(item.get<std::string>());
        }
        // The loop stops at the first item that is not a string, so a shorter result reveals a
        // mixed array: ["a", 1] gives 1 value against 2 items. An empty array matches with 0 and
        // is accepted.
        if (values.size() == v->size()) return values;
    }
    problem(field, "文字列の配列で指定してください", "list_type");
    return fallback.value_or(std::vector<std::string>{});
}

std::optional<std::string> BodyReader::optional_text(const std::string& field) {
    // has() must come first: operator[] on a non-const object would insert a null for an absent
    // field, and on a body that is not an object it would throw. As the field is known to exist,
    // the required read below cannot report "missing".
    if (!has(field) || body_[field].is_null()) return std::nullopt;
    return text(field);
}

std::optional<bool> BodyReader::optional_boolean(const std::string& field) {
    if (!has(field) || body_[field].is_null()) return std::nullopt;
    return boolean(field);
}

std::optional<std::vector<std::string>> BodyReader::optional_text_list(const std::string& field) {
    if (!has(field) || body_[field].is_null()) return std::nullopt;
    return text_list(field);
}

void BodyReader::finish() const {
    // The problems are copied into the exception, so the reader keeps its list and finish() can be
    // called again with the same outcome.
    if (!problems_.empty()) throw ValidationError(problems_);
}

}  // namespace kovanta
