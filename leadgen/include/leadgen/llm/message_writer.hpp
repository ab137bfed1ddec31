#pragma once
// MessageWriter turns one lead into sales material with two model calls: an analysis of the
// company from its site, then a first e-mail, a contact-form text and a call memo written from
// that analysis and the user's own service. A lead whose site refuses sales approaches gets the
// analysis and the call memo but no e-mail or form text (while the setting says so).
//
// Knows nothing of the database. One thread at a time, like its client.
#include <nlohmann/json.hpp>
#include <string>

#include "leadgen/config/sections.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/llm/gemini_client.hpp"

namespace leadgen {

inline constexpr const char* kSalesRefusalSkipReason = "営業お断り表記あり";

struct GenerationResult {
    bool success = false;
    nlohmann::ordered_json analysis = nlohmann::ordered_json::object();  // empty on failure
    nlohmann::ordered_json messages = nlohmann::ordered_json::object();  // empty on failure
    std::string messages_skipped_reason{};  // kSalesRefusalSkipReason, or empty
    std::string error{};  // "企業分析: …" or "文面作成: …" when not successful
};

class MessageWriter {
  public:
    // `client` is not owned and must outlive the writer. `service_info` is the user's own company
    // and service (name, service_name, target_audience, strengths, call_to_action, tone,
    // signature, sender), sent to the model as indented JSON.
    MessageWriter(GeminiClient& client, nlohmann::ordered_json service_info,
                  GenerationConfig config);

    // Throws LlmFatalError unchanged; any other model failure comes back as a result whose
    // `success` is false. The answers are not checked against their schemas.
    GenerationResult generate(const Lead& lead);

  private:
    GeminiClient& client_;
    std::string service_info_json_;
    GenerationConfig config_;
};

// The call memo as plain text: sections "【title】" + line feed + body, joined by line feeds,
// empty sections left out, no line feed at the end.
std::string format_call_memo(const nlohmann::ordered_json& analysis,
                             const nlohmann::ordered_json& messages);

}  // namespace leadgen
