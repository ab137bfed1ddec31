/*
 * Builds two JSON schemas for structured answers, one for analysing a company and one for writing
 * outreach texts. Small helpers make the typed property nodes, and object_schema joins them into
 * one object with its required and propertyOrdering lists. The two public functions hand out
 * references to schemas built on first use. Ordered JSON keeps the keys in the order they are
 * written here.
 */
#include "leadgen/llm/schemas.hpp"

#include <string>
#include <utility>
#include <vector>

namespace leadgen {
namespace {

using Json = nlohmann::ordered_json;

Json text_type() { return {{"type", "STRING"}}; }
Json text_list() { return {{"type", "ARRAY"}, {"items", text_type()}}; }

Json described(Json property, const char* description) {
    property["description"] = description;
    return property;
}

// Properties in order, with propertyOrdering written from that same order.
Json object_schema(std::vector<std::pair<std::string, Json>> properties,
                   std::vector<std::string> required) {
    // Starting from an explicit empty object keeps "properties" an object even when no property is
    // given; a default value would be null.
    Json out = {{"type", "OBJECT"}, {"properties", Json::object()}};
    Json ordering = Json::array();
    for (auto& [name, property] : properties) {
        // Only the property is moved, as the name is still needed for the ordering. Names must be
        // unique: a repeat would overwrite the property but be listed twice in the ordering.
        out["properties"][name] = std::move(property);
        ordering.push_back(name);
    }
    out["required"] = std::move(required);
    out["propertyOrdering"] = std::move(ordering);
    return out;
}

// customers_and_area and event_context are not in the required list, and their descriptions allow
// an empty answer. personalization_hooks may be an empty array but must still be present.
Json make_analysis_schema() {
    return object_schema(
        {
            {"industry", described(text_type(), "業種（不明なら「不明」）")},
            {"business_summary", described(text_type(), "事業概要（120字以内）")},
            {"main_services", described(text_list(), "主な事業・サービス（最大5件）")},
            {"customers_and_area", described(text_type(), "主な顧客層・対応エリア（不明なら空）")},
            {"company_features",
             described(text_list(),
                       "サイトに書かれた特徴・強み・実績・資格・沿革など具体的事実（最大5件）")},
            {"event_context",
             described(text_type(),
                       "移転・設立等のイベント直後に起きていそうなこと（イベントが無ければ空）")},
            {"pain_points", described(text_list(), "想定される業務課題（3件）")},
            {"personalization_hooks",
             described(text_list(),
                       "冒頭で自然に触れられるサイト記載の具体的事実（最大3件。無ければ空配列）")},
            {"confidence", {{"type", "STRING"}, {"enum", {"high", "medium", "low"}}}},
        },
        {"industry", "business_summary", "main_services", "company_features", "pain_points",
         "personalization_hooks", "confidence"});
}

Json make_writing_schema() {
    std::vector<std::pair<std::string, Json>> properties = {
        {"email_subject", text_type()},  {"email_body", text_type()},
        {"form_subject", text_type()},   {"form_body", text_type()},
        {"call_opening", text_type()},   {"call_talking_points", text_list()},
        {"call_questions", text_list()}, {"call_caution", text_type()},
    };
    std::vector<std::string> required;
    // Every writing property is required. The names are copied out first because the next
    // statement moves the properties away.
    for (const auto& entry : properties) required.push_back(entry.first);
    return object_schema(std::move(properties), std::move(required));
}

}  // namespace

const nlohmann::ordered_json& analysis_schema() {
    // A local static is initialised once even with concurrent first callers, and the returned
    // reference stays valid until program exit.
    static const Json schema = make_analysis_schema();
    return schema;
}

const nlohmann::ordered_json& writing_schema() {
    static const Json schema = make_writing_schema();
    return schema;
}

}  // namespace leadgen
