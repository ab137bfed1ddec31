#pragma once
// The lead loop of the batch run: each lead enriched, written for and booked, one after another.
#include <memory>
#include <vector>

#include "leadgen/config/app_config.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/llm/message_writer.hpp"
#include "leadgen/scrape/web_scraper.hpp"
#include "leadgen/search/official_url_finder.hpp"
#include "leadgen/usage/usage_tracker.hpp"
#include "processed_store.hpp"
#include "stop_signal.hpp"

namespace kovanta::batch {

// The model client and the writer that uses it; both empty when generation is off or failed.
struct Writer {
    std::unique_ptr<leadgen::GeminiClient> client;
    std::unique_ptr<leadgen::MessageWriter> writer;
};

// Makes the writer when generation is enabled and logs "AI: Gemini (...)"; a fatal model error
// (such as a missing key) is logged and gives an empty writer.
Writer make_writer(const leadgen::AppConfig& config, leadgen::UsageTracker& tracker);

// Everything the loop works with; owned by the run.
struct LeadTools {
    leadgen::OfficialUrlFinder& finder;
    leadgen::WebScraper& scraper;
    Writer& writer;  // dropped for the rest of the run after a fatal model error
    const leadgen::GenerationConfig& generation;
    leadgen::UsageTracker& tracker;
    ProcessedStore& store;
};

// True when a lead may be skipped by later runs: something was written for it, or it has no
// site to be found at all.
bool finished_for_good(const leadgen::Lead& lead);

// Handles the leads in order. Errors of one lead are recorded on it and the loop goes on. Before
// each lead, and between enriching and writing, a stop request ends the loop with the log line
// "中断されました。..."; returns true then. Other exceptions pass to the caller, with every lead
// handled so far already complete.
bool process_leads(std::vector<leadgen::Lead>& leads, LeadTools& tools, const StopSignal& stop);

}  // namespace kovanta::batch
