#pragma once
// The leads of a collection job, from the source its row names. Paid calls are booked on
// `tracker`; missing keys and unknown sources throw with the message the job fails with.
#include <vector>

#include "app/db/records/job.hpp"
#include "leadgen/config/app_config.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta {

std::vector<leadgen::Lead> collect_leads(const db::Job& job, const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker);

}  // namespace kovanta
