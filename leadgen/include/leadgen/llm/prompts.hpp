#pragma once
// The texts sent to the language model by the message writer, and their assembly from a lead.
// Lines end with one line feed except the last; no text ends with a line feed.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "leadgen/config/sections.hpp"
#include "leadgen/lead/lead.hpp"

namespace leadgen {

extern const std::string_view kAnalysisSystem;
// Placeholders {service_info} and {message_rules}.
extern const std::string_view kWritingSystemTemplate;
// Placeholders {email_chars}, {company} and {form_max}.
extern const std::string_view kMessageRules;
// In place of kMessageRules when the site refuses sales approaches.
extern const std::string_view kNoMessageRules;

// Empty without an event label; else the label, then the change date (or else the update date)
// in full-width parentheses when there is one.
std::string trigger_text(const Lead& lead);

// Company facts and the site block between <website> tags.
std::string analysis_user_prompt(const Lead& lead);

// kMessageRules with the lead's name and the length settings filled in.
std::string message_rules(const Lead& lead, const GenerationConfig& config);

// kWritingSystemTemplate with both blocks filled in; neither value is scanned for placeholders.
std::string writing_system_prompt(std::string_view service_info_json, std::string_view rules);

// Company facts and the analysis answer as indented JSON, in the answer's key order.
std::string writing_user_prompt(const Lead& lead, const nlohmann::ordered_json& analysis);

// JSON text indented by two spaces with non-ASCII characters as they are, as the prompts embed
// it; broken UTF-8 becomes U+FFFD.
std::string prompt_json(const nlohmann::ordered_json& value);

}  // namespace leadgen
