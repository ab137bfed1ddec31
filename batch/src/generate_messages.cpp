/*
 * Fills one lead from one writer result and records the outcome in generation_status, which the
 * closing summary counts. Two checks come first and return without calling the writer. If generate
 * throws, this function has not yet written anything to the lead.
 */
#include "generate_messages.hpp"

#include "leadgen/log/logger.hpp"

namespace kovanta::batch {
namespace {

// A missing key and a JSON null both give an empty string. Text comes back without quotes, while
// other values come back as JSON, so the number 5 gives "5".
std::string text_entry(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

void generate_messages(leadgen::Lead& lead, leadgen::MessageWriter* writer,
                       const leadgen::GenerationConfig& config) {
    const auto log = leadgen::get_logger("generate");
    if (writer == nullptr) {
        lead.generation_status = "disabled";
        return;
    }
    if (lead.site_excerpt.empty() && !config.generate_without_url) {
        lead.generation_status = "skipped_no_site";
        return;
    }
    const leadgen::GenerationResult result = writer->generate(lead);
    // Stored before the success check, so a failed lead keeps whatever analysis came back. The
    // trip through text yields a plain nlohmann::json.
    lead.analysis = nlohmann::json::parse(result.analysis.dump());
    if (!result.success) {
        lead.generation_status = "failed";
        lead.add_error("AI: " + result.error);
        log->warn("文面生成失敗: {} - {}", lead.name, result.error);
        return;
    }
    // Copied even when messages were skipped; entries that are absent then become blank.
    lead.email_subject = text_entry(result.messages, "email_subject");
    lead.email_body = text_entry(result.messages, "email_body");
    lead.form_subject = text_entry(result.messages, "form_subject");
    lead.form_body = text_entry(result.messages, "form_body");
    lead.call_memo = leadgen::format_call_memo(result.analysis, result.messages);
    if (!result.messages_skipped_reason.empty()) {
        lead.generation_status = "call_memo_only";
        log->info("架電メモのみ生成（{}）: {}", result.messages_skipped_reason, lead.name);
    } else {
        lead.generation_status = "success";
        log->info("生成成功: {} / 件名: {}", lead.name, lead.email_subject);
    }
}

}  // namespace kovanta::batch
