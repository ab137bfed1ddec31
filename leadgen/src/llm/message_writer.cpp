/*
 * Runs two model calls in a fixed order for one lead: the analysis object of the first becomes
 * part of the second's prompt. An ordinary LlmError ends in the result's `error`, prefixed with
 * the stage that failed, while an LlmFatalError goes on to the caller.
 */
#include "leadgen/llm/message_writer.hpp"

#include <utility>

#include "leadgen/llm/prompts.hpp"
#include "leadgen/llm/schemas.hpp"

namespace leadgen {

// The service information is serialized once here and its text reused for each lead.
MessageWriter::MessageWriter(GeminiClient& client, nlohmann::ordered_json service_info,
                             GenerationConfig config)
    : client_(client), service_info_json_(prompt_json(service_info)), config_(std::move(config)) {}

GenerationResult MessageWriter::generate(const Lead& lead) {
    GenerationResult result;
    try {
        result.analysis =
            client_
                .generate_json(kAnalysisSystem, analysis_user_prompt(lead), analysis_schema(),
                               config_.temperature_analysis, "分析: " + lead.name)
                .object;
    } catch (const LlmFatalError&) {
        throw;
    } catch (const LlmError& e) {
        result.error = std::string("企業分析: ") + e.what();
        return result;
    }

    // Skipping changes the rules and the result but not the number of calls, as the writing reply
    // also carries the phone notes.
    const bool skip = !lead.sales_refusal.empty() && config_.skip_messages_if_sales_refusal;
    if (skip) result.messages_skipped_reason = kSalesRefusalSkipReason;
    const std::string rules = skip ? std::string(kNoMessageRules) : message_rules(lead, config_);
    try {
        result.messages =
            client_
                .generate_json(writing_system_prompt(service_info_json_, rules),
                               writing_user_prompt(lead, result.analysis), writing_schema(),
                               config_.temperature_writing, "文面: " + lead.name)
                .object;
    } catch (const LlmFatalError&) {
        throw;
    } catch (const LlmError& e) {
        result.error = std::string("文面作成: ") + e.what();
        // The reason was set before the call; a failed lead reports only its error, and keeps its
        // analysis.
        result.messages_skipped_reason.clear();
        return result;
    }
    if (skip) {
        // The model may fill them anyway; a refusing company must never get them.
        for (const char* key : {"email_subject", "email_body", "form_subject", "form_body"}) {
            // Assigning by key also adds a field the model left out.
            result.messages[key] = "";
        }
    }
    result.success = true;
    return result;
}

}  // namespace leadgen
