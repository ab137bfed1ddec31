#pragma once
// Registering a job: a waiting row the worker picks up, and its activity. Does not commit.
#include <nlohmann/json.hpp>
#include <string>

#include "app/db/records/job.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/job_params.hpp"

namespace kovanta {

inline constexpr std::size_t kConditionMax = 300;  // characters kept in the row

db::Job create_job(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& user_id,
                   const std::string& user_name, const std::string& kind, const std::string& source,
                   const std::string& condition, JobParams params);

}  // namespace kovanta
