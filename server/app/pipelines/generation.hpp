#pragma once
// Writing the analysis, call memo and drafts of companies with the language model, inside a
// collection job or as a generation job of selected companies.
#include <memory>
#include <optional>
#include <string>

#include "app/db/records/account.hpp"
#include "app/db/records/company.hpp"
#include "app/db/records/job.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/job_params.hpp"
#include "leadgen/config/app_config.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/llm/message_writer.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta {

struct JobEnvironment;

// A message writer with the model client it talks through.
struct Writer {
    std::unique_ptr<leadgen::GeminiClient> client;
    std::unique_ptr<leadgen::MessageWriter> writer;
};

// Nothing when no Gemini key is stored.
std::optional<Writer> build_writer(const leadgen::AppConfig& config, leadgen::UsageTracker& tracker,
                                   const nlohmann::ordered_json& my_company);

// Asks the model about `company` (no transaction may be open: the call takes seconds), then, in
// the caller's transaction, reads the company again and stores the result and its activity on it;
// `company` becomes that fresh reading. Nothing is stored when the company is gone. A fatal model
// error, and JobInterrupted when the server is shutting down, pass to the caller.
void generate_for(db::UnitOfWork& uow, leadgen::MessageWriter& writer, db::Company& company,
                  const std::string& profile_id, const std::string& user,
                  const JobEnvironment& environment);

// Stores the analysis and call memo (no other column), replaces the drafts; returns how many drafts
// were added.
int save_generation(db::UnitOfWork& uow, db::Company& company,
                    const leadgen::GenerationResult& result, const std::string& profile_id);

// The body of a generation job.
void run_generate(db::UnitOfWork& uow, db::Job& job, const JobParams& params,
                  const db::Tenant& tenant, const JobEnvironment& environment);

}  // namespace kovanta
