#pragma once
// The leads of a collection job, from the source its parameters name. Paid calls are booked on
// `tracker`; missing keys and unknown sources throw with the message the job fails with.
#include <vector>

#include <string>

#include "app/jobs/job_params.hpp"
#include "leadgen/config/app_config.hpp"
#include "leadgen/lead/lead.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta {

// `source` is the job's source label, named in the error for a source this version does not know.
std::vector<leadgen::Lead> collect_leads(const std::string& source, const JobParams& params,
                                         const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker);

}  // namespace kovanta
