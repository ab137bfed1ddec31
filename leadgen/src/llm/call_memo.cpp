/*
 * Formats the analysis and the written messages as one plain-text memo for a phone call. Each
 * section pairs a heading with text already taken from the JSON as a string or bullet list, and
 * sections without text are left out.
 */
#include <string>

#include "leadgen/llm/message_writer.hpp"

namespace leadgen {
namespace {

std::string plain_text(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    // Numbers, booleans and objects are written as JSON; invalid UTF-8 is replaced instead of
    // raising an error.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string bullets(const nlohmann::ordered_json& value) {
    if (!value.is_array()) return plain_text(value);
    std::string out;
    for (const auto& item : value) {
        const std::string text = plain_text(item);
        if (text.empty()) continue;
        if (!out.empty()) out += '\n';
        out += "・" + text;
    }
    return out;
}

const nlohmann::ordered_json& field(const nlohmann::ordered_json& object, const char* key) {
    // Static because the function returns a reference, which must outlive the call. Being null, it
    // turns into empty text and the section vanishes.
    static const nlohmann::ordered_json kAbsent;
    if (!object.is_object()) return kAbsent;
    const auto it = object.find(key);
    return it == object.end() ? kAbsent : *it;
}

}  // namespace

std::string format_call_memo(const nlohmann::ordered_json& analysis,
                             const nlohmann::ordered_json& messages) {
    const std::pair<const char*, std::string> sections[] = {
        {"会社概要", plain_text(field(analysis, "business_summary"))},
        {"主な事業", bullets(field(analysis, "main_services"))},
        {"顧客・エリア", plain_text(field(analysis, "customers_and_area"))},
        {"特徴・実績", bullets(field(analysis, "company_features"))},
        {"想定課題", bullets(field(analysis, "pain_points"))},
        {"切り出し", plain_text(field(messages, "call_opening"))},
        {"話すポイント", bullets(field(messages, "call_talking_points"))},
        {"ヒアリング質問", bullets(field(messages, "call_questions"))},
        {"注意", plain_text(field(messages, "call_caution"))},
    };
    std::string out;
    for (const auto& [title, body] : sections) {
        if (body.empty()) continue;
        // The line break goes before each section but the first, so none is added after the last.
        if (!out.empty()) out += '\n';
        out += std::string("【") + title + "】\n" + body;
    }
    return out;
}

}  // namespace leadgen
