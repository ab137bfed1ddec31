#pragma once
// The end of every batch run, also after an interrupt or an unexpected error in the lead loop:
// the lead CSV, the processed set, the provider's balance, the cost summary and the usage detail.
#include <vector>

#include "leadgen/config/app_config.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/search/search_provider.hpp"
#include "leadgen/usage/usage_tracker.hpp"
#include "processed_store.hpp"

namespace kovanta::batch {

inline constexpr const char* kUsageLogFileName = "api_usage_log.csv";

// Never throws. When the output folder cannot take the CSV it goes to the log folder (then the
// temporary folder) instead; when it cannot be written anywhere, the processed set is left as it
// was, so the next run handles these leads again rather than losing what was written for them.
void write_results(const std::vector<leadgen::Lead>& leads, const leadgen::AppConfig& config,
                   ProcessedStore& store, leadgen::SearchProvider& provider,
                   leadgen::UsageTracker& tracker);

}  // namespace kovanta::batch
