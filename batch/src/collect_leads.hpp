#pragma once
// Collection of the batch run: registry leads first, then map-listing leads.
#include <vector>

#include "leadgen/config/app_config.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta::batch {

// Runs the sources named in `lead_source.sources`, booking their calls on `tracker`. A source
// that cannot be used (no key, a rejected registry id) is skipped with a log line; the others
// still run. Never throws for network or service trouble.
std::vector<leadgen::Lead> collect_leads(const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker);

}  // namespace kovanta::batch
