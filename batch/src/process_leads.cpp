/*
 * Takes the leads one at a time through enrichment and message writing, books the cost of each and
 * marks the finished ones in the store. `make_writer` builds the model client and writer that the
 * loop reaches through `LeadTools`; a fatal model error empties that shared pair, so later leads
 * are still enriched but get a null writer. Both steps turn standard exceptions into a status and
 * an error on the lead, which lets the loop carry on.
 */
#include "process_leads.hpp"

#include <stdexcept>
#include <string>

#include "generate_messages.hpp"
#include "leadgen/enrich/enrich_lead.hpp"
#include "leadgen/llm/llm_error.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/http_session.hpp"

namespace kovanta::batch {
namespace {

// Returns a reference into `lead`, so the result must not outlive it. Falls back to `source` even
// when that is empty too.
const std::string& first_label(const leadgen::Lead& lead) {
    if (!lead.event_label.empty()) return lead.event_label;
    if (!lead.category.empty()) return lead.category;
    return lead.source;
}

void enrich_one(leadgen::Lead& lead, LeadTools& tools) {
    try {
        leadgen::enrich_lead(lead, tools.finder, tools.scraper);
    } catch (const std::exception& e) {
        leadgen::get_logger("batch")->error("エンリッチ中に予期しないエラー: {}", e.what());
        lead.enrichment_status = "error";
        lead.add_error(std::string("enrich: ") + e.what());
    }
}

void generate_one(leadgen::Lead& lead, LeadTools& tools) {
    const auto log = leadgen::get_logger("batch");
    try {
        // The pointer is null when generation is off or was stopped earlier in the run, and the
        // call is made all the same.
        generate_messages(lead, tools.writer.writer.get(), tools.generation);
    } catch (const leadgen::LlmFatalError& e) {
        log->error("{} → 以降の文面生成を停止します", e.what());
        lead.generation_status = "failed";
        lead.add_error(std::string("AI: ") + e.what());
        // The writer was built on `*client`, so it goes first and never outlives the client.
        tools.writer.writer.reset();
        tools.writer.client.reset();
    } catch (const std::exception& e) {
        log->error("文面生成中に予期しないエラー: {}", e.what());
        lead.generation_status = "error";
        lead.add_error(std::string("AI: ") + e.what());
    }
}

void log_interrupted() {
    leadgen::get_logger("batch")->warn("中断されました。ここまでの結果を保存します");
}

}  // namespace

Writer make_writer(const leadgen::AppConfig& config, leadgen::UsageTracker& tracker) {
    Writer made;
    if (!config.generation.enabled) return made;
    const auto log = leadgen::get_logger("batch");
    try {
        made.client = std::make_unique<leadgen::GeminiClient>(
            std::make_shared<leadgen::HttpSession>(
                leadgen::create_session(leadgen::kBatchUserAgent)),
            config.secrets.gemini_api_key, config.generation.model,
            leadgen::gemini_options(config.generation, &tracker));
        // Built on the heap object behind `client`, whose address stays the same when the `Writer`
        // is moved to the caller.
        made.writer = std::make_unique<leadgen::MessageWriter>(*made.client, config.my_company.raw,
                                                               config.generation);
        log->info("AI: Gemini ({})", config.generation.model);
    } catch (const leadgen::LlmFatalError& e) {
        log->warn("{} → 企業分析・文面生成をスキップします", e.what());
        // The client may already exist when a later step throws; resetting the pair keeps the rule
        // that both are set or both are empty.
        made = Writer{};
    } catch (const std::invalid_argument& e) {
        // A non-positive time-out or negative retry count in `generation`.
        log->warn("{} → 企業分析・文面生成をスキップします", e.what());
        made = Writer{};
    }
    return made;
}

// "failed" and "error" are not final, so those leads come up again. The same holds for
// "skipped_no_site" when enrichment ended in "error" and not in "no_url".
bool finished_for_good(const leadgen::Lead& lead) {
    const auto& status = lead.generation_status;
    return status == "success" || status == "call_memo_only" ||
           (status == "skipped_no_site" && lead.enrichment_status == "no_url");
}

bool process_leads(std::vector<leadgen::Lead>& leads, LeadTools& tools, const StopSignal& stop) {
    const auto log = leadgen::get_logger("batch");
    const std::size_t count = leads.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (stop.requested()) {
            log_interrupted();
            return true;
        }
        auto& lead = leads[i];
        log->info("[{}/{}] {}（{} / {}）", i + 1, count, lead.name, first_label(lead),
                  lead.address());
        // The tracker's total runs over the whole run, so a lead's share is the difference: 12.0
        // before and 15.5 after adds 3.5.
        const double yen_before = tools.tracker.total_jpy();

        enrich_one(lead, tools);
        if (stop.requested()) {
            // Not worth paying the model for a lead the user no longer waits for.
            lead.api_cost_jpy += tools.tracker.total_jpy() - yen_before;
            log_interrupted();
            return true;
        }
        generate_one(lead, tools);

        lead.api_cost_jpy += tools.tracker.total_jpy() - yen_before;
        // Changes only the set in memory; the file follows when the store is saved.
        if (finished_for_good(lead)) tools.store.mark(lead.lead_key());
    }
    return false;
}

}  // namespace kovanta::batch
